#include "platform/render/FontconfigLibrary.h"

#include "platform/engine/LazyLibrary.h"

#include <utility>

namespace engine {
namespace {

std::string Bind(void* handle, FontconfigApi& api) {
    std::string missing;
    LazyLibrary::Find(handle, "FcNameParse", api.nameParse, missing);
    LazyLibrary::Find(handle, "FcConfigSubstitute", api.configSubstitute, missing);
    LazyLibrary::Find(handle, "FcDefaultSubstitute", api.defaultSubstitute, missing);
    LazyLibrary::Find(handle, "FcFontMatch", api.fontMatch, missing);
    LazyLibrary::Find(handle, "FcPatternGetString", api.patternGetString, missing);
    LazyLibrary::Find(handle, "FcStrCmpIgnoreCase", api.strCmpIgnoreCase, missing);
    LazyLibrary::Find(handle, "FcPatternDestroy", api.patternDestroy, missing);
    LazyLibrary::Find(handle, "FcConfigCreate", api.configCreate, missing);
    LazyLibrary::Find(handle, "FcConfigParseAndLoadFromMemory", api.configParseAndLoadFromMemory, missing);
    LazyLibrary::Find(handle, "FcConfigBuildFonts", api.configBuildFonts, missing);
    LazyLibrary::Find(handle, "FcConfigDestroy", api.configDestroy, missing);
    LazyLibrary::Find(handle, "FcInitLoadConfigAndFonts", api.initLoadConfigAndFonts, missing);
    return missing.empty() ? std::string() : "lacks " + missing;
}

LazyApi<FontconfigApi>& Library() {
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
