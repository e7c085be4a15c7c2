/*
 * Shares one table of libsndfile functions across the program, filled by Bind from the header's
 * function list.
 */
#include "platform/audio/SndfileLibrary.h"

#include "platform/engine/LazyLibrary.h"

#include <utility>

namespace engine {
namespace {

std::string Bind(void* handle, SndfileApi& api) {
    std::string missing;
#define GAME_SNDFILE_FIND(field, symbol) LazyLibrary::Find(handle, #symbol, api.field, missing);
    GAME_SNDFILE_FUNCTIONS(GAME_SNDFILE_FIND)
#undef GAME_SNDFILE_FIND
    return missing.empty() ? std::string() : "lacks " + missing;
}

LazyApi<SndfileApi>& Library() {
    // Built on first use, so a SetSoname before the first Get reaches the same loader.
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
