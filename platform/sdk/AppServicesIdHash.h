#pragma once
// Identifiers (device, advertising, attribution, mediation, user ids) never
// leave the game in the clear: analytics gets a keyed hash instead, an
// HMAC-SHA-256 under a random key made once per install and kept in the
// data folder, cut to 16 hex digits. The same id gives the same text within
// one install, and the text cannot be turned back into the id.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace sdk {

class AppServicesIdHash {
public:
    using Digest = std::array<std::uint8_t, 32>;

    // "" for an empty id (nothing to hide, and nothing to send).
    static std::string Of(std::string_view id);
    static Digest Sha256(std::string_view bytes);
    static Digest Hmac(std::string_view key, std::string_view message);
    static void Reset();

    static constexpr std::size_t HexDigits = 16;
    static constexpr const char* KeyFileName = "analytics_id_key";
};

}  // namespace sdk
