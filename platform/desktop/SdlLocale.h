#pragma once
// The operating system's preferred languages through SDL, as
// "language-REGION" codes, for engine::SystemLanguage.
#include <string>
#include <vector>

namespace engine {

std::vector<std::string> SdlPreferredLocales();
// Makes SdlPreferredLocales the source of engine::SystemLanguage.
void InstallSdlLocales();

}  // namespace engine
