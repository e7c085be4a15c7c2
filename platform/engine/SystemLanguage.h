#pragma once
// The device's preferred languages, most preferred first, each as a
// language code with an optional script and region ("pt-BR", "zh-Hant-TW",
// "en"). The desktop backend installs a source that asks the operating
// system; without one (headless) the answer is a setting.
#include <functional>
#include <string>
#include <vector>

namespace engine {

class SystemLanguage {
public:
    using Source = std::function<std::vector<std::string>()>;

    static std::vector<std::string> PreferredLocales();
    // nullptr goes back to the setting.
    static void SetSource(Source source);
    // What is answered without a source; empty by default.
    static void SetPreferred(std::vector<std::string> locales);
    static void Reset();
};

}  // namespace engine
