#pragma once
// fontconfig, opened the first time a font family is looked for instead of
// at start: a start whose faces come from the face cache never needs it.
#include <fontconfig/fontconfig.h>

#include <memory>
#include <string>

namespace engine {

// The functions the font code calls, looked up once the library is open.
struct FontconfigApi {
    decltype(&::FcNameParse) nameParse = nullptr;
    decltype(&::FcConfigSubstitute) configSubstitute = nullptr;
    decltype(&::FcDefaultSubstitute) defaultSubstitute = nullptr;
    decltype(&::FcFontMatch) fontMatch = nullptr;
    decltype(&::FcPatternGetString) patternGetString = nullptr;
    decltype(&::FcStrCmpIgnoreCase) strCmpIgnoreCase = nullptr;
    decltype(&::FcPatternDestroy) patternDestroy = nullptr;
    decltype(&::FcConfigCreate) configCreate = nullptr;
    decltype(&::FcConfigParseAndLoadFromMemory) configParseAndLoadFromMemory = nullptr;
    decltype(&::FcConfigBuildFonts) configBuildFonts = nullptr;
    decltype(&::FcConfigDestroy) configDestroy = nullptr;
    decltype(&::FcInitLoadConfigAndFonts) initLoadConfigAndFonts = nullptr;
};

class FontconfigLibrary {
public:
    static constexpr const char* defaultSoname = "libfontconfig.so.1";

    // The opened library, or null with `error` saying why (logged once per
    // library name). Any thread.
    static std::shared_ptr<const FontconfigApi> Get(std::string& error);
    // The library file asked for from the next Get on: for tests.
    static void SetSoname(std::string soname);
};

}  // namespace engine
