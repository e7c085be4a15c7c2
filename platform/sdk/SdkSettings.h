#pragma once
// Settings every local service stand-in reads: which phone platform the game
// behaves as (the branches for each stay reachable on the desktop).
#include <optional>
#include <string>
#include <string_view>

namespace sdk {

enum class PlatformKind { Android, IOS, Editor };

class SdkSettings {
public:
    // Android-like unless set, so the Android branches run in a player's game.
    static PlatformKind platform();
    static void SetPlatform(PlatformKind kind);
    static bool IsAndroid() { return platform() == PlatformKind::Android; }
    static bool IsIOS() { return platform() == PlatformKind::IOS; }
    static bool IsEditor() { return platform() == PlatformKind::Editor; }

    // "android", "ios", "editor" (any case); nothing for another text.
    static std::optional<PlatformKind> ParsePlatform(std::string_view text);
    static std::string_view PlatformName(PlatformKind kind);

    static void Reset();
};

}  // namespace sdk
