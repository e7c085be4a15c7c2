/*
 * Opens fontconfig on demand through one LazyApi, which Bind fills from the function list in the
 * header.
 */
#include "platform/render/FontconfigLibrary.h"

#include "platform/engine/LazyLibrary.h"

#include <utility>

namespace engine {
namespace {

// An empty result means nothing was noted as missing; otherwise the text is the reason.
std::string Bind(void* handle, FontconfigApi& api) {
    std::string missing;
#define GAME_FONTCONFIG_FIND(field, symbol) LazyLibrary::Find(handle, #symbol, api.field, missing);
    GAME_FONTCONFIG_FUNCTIONS(GAME_FONTCONFIG_FIND)
#undef GAME_FONTCONFIG_FIND
    return missing.empty() ? std::string() : "lacks " + missing;
}

LazyApi<FontconfigApi>& Library() {
    // Built on the first call, once even when threads race, so Get and SetSoname share it.
    static LazyApi<FontconfigApi> library("Font", "font library", FontconfigLibrary::defaultSoname, Bind);
    return library;
}

}  // namespace

std::shared_ptr<const FontconfigApi> FontconfigLibrary::Get(std::string& error) {
    return Library().Get(error);
}

void FontconfigLibrary::SetSoname(std::string soname) {
    Library().SetSoname(std::move(soname));
}

}  // namespace engine
