#pragma once
// fontconfig, opened the first time a font family is looked for instead of
// at start: a start whose faces come from the face cache never needs it.
#include <fontconfig/fontconfig.h>

#include <memory>
#include <string>

namespace engine {

// The functions the font lookup calls, as (field, symbol): the table and its binder
// are both made from this one list.
#define GAME_FONTCONFIG_FUNCTIONS(X) \
    X(nameParse, FcNameParse) \
    X(configSubstitute, FcConfigSubstitute) \
    X(defaultSubstitute, FcDefaultSubstitute) \
    X(fontMatch, FcFontMatch) \
    X(patternGetString, FcPatternGetString) \
    X(strCmpIgnoreCase, FcStrCmpIgnoreCase) \
    X(patternDestroy, FcPatternDestroy) \
    X(configCreate, FcConfigCreate) \
    X(configParseAndLoadFromMemory, FcConfigParseAndLoadFromMemory) \
    X(configBuildFonts, FcConfigBuildFonts) \
    X(configDestroy, FcConfigDestroy) \
    X(initLoadConfigAndFonts, FcInitLoadConfigAndFonts)

// The functions the font code calls, looked up once the library is open.
struct FontconfigApi {
#define GAME_FONTCONFIG_FIELD(field, symbol) decltype(&::symbol) field = nullptr;
    GAME_FONTCONFIG_FUNCTIONS(GAME_FONTCONFIG_FIELD)
#undef GAME_FONTCONFIG_FIELD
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
