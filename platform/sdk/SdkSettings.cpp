/*
 * Holds one process-wide platform choice, Android until set, and converts between platform kinds
 * and their names through a single table that both directions search.
 */
#include "platform/sdk/SdkSettings.h"

#include "platform/engine/StaticReset.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace sdk {
namespace {

PlatformKind current = PlatformKind::Android;
const engine::StaticReset::Entry resetSettings{&SdkSettings::Reset};

// A new PlatformKind needs a row here: without one ParsePlatform cannot yield it and PlatformName
// calls it "android". Names must be lower case, as they are compared with lowered text.
constexpr std::array<std::pair<std::string_view, PlatformKind>, 3> names{{
    {"android", PlatformKind::Android},
    {"ios", PlatformKind::IOS},
    {"editor", PlatformKind::Editor},
}};

}  // namespace

PlatformKind SdkSettings::platform() { return current; }

void SdkSettings::SetPlatform(PlatformKind kind) { current = kind; }

std::optional<PlatformKind> SdkSettings::ParsePlatform(std::string_view text) {
    std::string lower(text);
    // Taken as unsigned char because std::tolower is undefined for negative values other than EOF.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto& [name, kind] : names) {
        if (name == lower) return kind;
    }
    return std::nullopt;
}

std::string_view SdkSettings::PlatformName(PlatformKind kind) {
    for (const auto& [name, value] : names) {
        if (value == kind) return name;
    }
    return "android";
}

void SdkSettings::Reset() { current = PlatformKind::Android; }

}  // namespace sdk
