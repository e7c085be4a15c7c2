/*
 * Looks up kissfft's functions by symbol name into one table, through a single lazy loader that
 * Get and SetSoname share.
 */
#include "platform/audio/KissFftLibrary.h"

#include "platform/engine/LazyLibrary.h"

#include <utility>

namespace engine {
namespace {

// An empty result means nothing was missing; otherwise it is the error text.
std::string Bind(void* handle, KissFftApi& api) {
    std::string missing;
#define GAME_KISSFFT_FIND(field, symbol) LazyLibrary::Find(handle, #symbol, api.field, missing);
    GAME_KISSFFT_FUNCTIONS(GAME_KISSFFT_FIND)
#undef GAME_KISSFFT_FIND
    return missing.empty() ? std::string() : "lacks " + missing;
}

LazyApi<KissFftApi>& Library() {
    // Built once, on the first call, even when several threads arrive together.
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
