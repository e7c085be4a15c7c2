#include "platform/audio/SndfileLibrary.h"

#include "platform/engine/LazyLibrary.h"

#include <utility>

namespace engine {
namespace {

std::string Bind(void* handle, SndfileApi& api) {
    std::string missing;
    LazyLibrary::Find(handle, "sf_open", api.open, missing);
    LazyLibrary::Find(handle, "sf_open_virtual", api.openVirtual, missing);
    LazyLibrary::Find(handle, "sf_close", api.close, missing);
    LazyLibrary::Find(handle, "sf_error", api.error, missing);
    LazyLibrary::Find(handle, "sf_strerror", api.strerror, missing);
    LazyLibrary::Find(handle, "sf_readf_float", api.readfFloat, missing);
    return missing.empty() ? std::string() : "lacks " + missing;
}

LazyApi<SndfileApi>& Library() {
    static LazyApi<SndfileApi> library("Audio", "sound library", SndfileLibrary::defaultSoname, Bind);
    return library;
}

}  // namespace

std::shared_ptr<const SndfileApi> SndfileLibrary::Get(std::string& error) {
    return Library().Get(error);
}

void SndfileLibrary::SetSoname(std::string soname) {
    Library().SetSoname(std::move(soname));
}

}  // namespace engine
