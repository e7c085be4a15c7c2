#include "platform/audio/KissFftLibrary.h"

#include "platform/engine/LazyLibrary.h"

#include <utility>

namespace engine {
namespace {

std::string Bind(void* handle, KissFftApi& api) {
    std::string missing;
    LazyLibrary::Find(handle, "kiss_fftr_alloc", api.fftrAlloc, missing);
    LazyLibrary::Find(handle, "kiss_fftr", api.fftr, missing);
    return missing.empty() ? std::string() : "lacks " + missing;
}

LazyApi<KissFftApi>& Library() {
    static LazyApi<KissFftApi> library("Audio", "FFT library", KissFftLibrary::defaultSoname, Bind);
    return library;
}

}  // namespace

std::shared_ptr<const KissFftApi> KissFftLibrary::Get(std::string& error) {
    return Library().Get(error);
}

void KissFftLibrary::SetSoname(std::string soname) {
    Library().SetSoname(std::move(soname));
}

}  // namespace engine
