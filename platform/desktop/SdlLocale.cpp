/*
 * Reads SDL's preferred locales into code strings and registers that reader with SystemLanguage.
 */
#include "platform/desktop/SdlLocale.h"

#include "platform/engine/SystemLanguage.h"

#include <SDL2/SDL.h>

namespace engine {

std::vector<std::string> SdlPreferredLocales() {
    std::vector<std::string> codes;
    SDL_Locale* locales = SDL_GetPreferredLocales();
    if (locales == nullptr) return codes;
    // The list ends with an entry without a language.
    for (const SDL_Locale* at = locales; at->language != nullptr; ++at) {
        // Language "en" with country "GB" becomes "en-GB"; with a null or empty country it stays
        // "en".
        std::string code = at->language;
        if (at->country != nullptr && *at->country != '\0') code += std::string("-") + at->country;
        codes.push_back(std::move(code));
    }
    SDL_free(locales);
    return codes;
}

void InstallSdlLocales() { SystemLanguage::SetSource(&SdlPreferredLocales); }

}  // namespace engine
