/*
 * Produces the device id and the advertising id, and holds the hashing they need. The device id is
 * an HMAC of the machine id, cut to 32 digits; if that file gives no usable text, a random id from
 * the keychain takes its place. The advertising id is a random GUID in the keychain, withheld
 * while the limit flag is stored there. The shared state holds just the machine id's path and the
 * computed device id, so Reset leaves the keychain alone.
 */
#include "platform/sdk/DeviceIds.h"

#include "platform/engine/Log.h"
#include "platform/engine/MainThreadDispatcher.h"
#include "platform/engine/StaticReset.h"
#include "platform/sdk/Keychain.h"
#include "platform/store/FileSystem.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <random>

namespace sdk {
namespace {

constexpr std::string_view tag = "DeviceIds";
constexpr const char* DefaultMachineIdPath = "/etc/machine-id";
// Another key gives another app's ids from the same machine.
constexpr std::string_view AppKey = "velora.device-id.v1";
constexpr const char* FallbackIdKey = "device_id";
constexpr const char* AdvertisingIdKey = "advertising_id";
constexpr const char* LimitTrackingKey = "limit_ad_tracking";
constexpr std::size_t MaxMachineIdBytes = 256;
constexpr std::string_view Fallback = "the device id is a random one kept in the keychain";

struct State {
    std::string machineIdPath = DefaultMachineIdPath;
    std::string deviceId;  // computed once per run
};

// Built on first use, so a call during another file's static initialisation still finds a
// constructed state.
State& Current() {
    static State state;
    return state;
}

const engine::StaticReset::Entry resetDeviceIds{&DeviceIds::Reset};

// --- SHA-256 (FIPS 180-4) ---------------------------------------------------
using Digest = std::array<std::uint8_t, 32>;

constexpr std::array<std::uint32_t, 64> RoundConstants = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5, 0xd807aa98,
    0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786,
    0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da, 0x983e5152, 0xa831c66d, 0xb00327c8,
    0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967, 0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13,
    0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85, 0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819,
    0xd6990624, 0xf40e3585, 0x106aa070, 0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a,
    0x5b9cca4f, 0x682e6ff3, 0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7,
    0xc67178f2};

// n must lie between 1 and 31: with 0 the left shift would be by 32, which is undefined for a
// 32-bit value.
std::uint32_t Rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// Mixes one 64-byte block into h, which is both the running state and the result. Blocks must
// therefore be fed in order, and block must point at 64 readable bytes.
void Compress(std::array<std::uint32_t, 8>& h, const std::uint8_t* block) {
    std::array<std::uint32_t, 64> w{};
    // Words are read high byte first whatever the machine's byte order: bytes 01 02 03 04 become
    // 0x01020304. The casts come before the shifts because a byte would otherwise be promoted to a
    // signed int.
    for (int i = 0; i < 16; ++i)
        w[i] = static_cast<std::uint32_t>(block[i * 4]) << 24 | static_cast<std::uint32_t>(block[i * 4 + 1]) << 16 |
               static_cast<std::uint32_t>(block[i * 4 + 2]) << 8 | block[i * 4 + 3];
    // Stretches the 16 words of the block to 64. Each new word needs those 2, 7, 15 and 16 places
    // back, so the loop has to run upwards. Sums wrap modulo 2^32, as the algorithm requires.
    for (int i = 16; i < 64; ++i) {
        const std::uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const std::uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    std::array<std::uint32_t, 8> v = h;
    for (int i = 0; i < 64; ++i) {
        const std::uint32_t s1 = Rotr(v[4], 6) ^ Rotr(v[4], 11) ^ Rotr(v[4], 25);
        const std::uint32_t choose = (v[4] & v[5]) ^ (~v[4] & v[6]);
        const std::uint32_t t1 = v[7] + s1 + choose + RoundConstants[i] + w[i];
        const std::uint32_t s0 = Rotr(v[0], 2) ^ Rotr(v[0], 13) ^ Rotr(v[0], 22);
        const std::uint32_t majority = (v[0] & v[1]) ^ (v[0] & v[2]) ^ (v[1] & v[2]);
        // The whole right side is built from the old v before the assignment, so no temporaries
        // are needed to shift the eight values along by one.
        v = {t1 + s0 + majority, v[0], v[1], v[2], v[3] + t1, v[4], v[5], v[6]};
    }
    // Adding the old state back in, rather than replacing it, is part of the algorithm; without it
    // every digest would differ.
    for (int i = 0; i < 8; ++i) h[i] += v[i];
}

// Hashes a followed by b as one message, which lets KeyedHash put a key block before its text
// without joining them itself.
Digest Sha256(std::string_view a, std::string_view b = {}) {
    std::array<std::uint32_t, 8> h = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                      0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::string data;
    // 72 is the most that padding can add: the 0x80 byte, up to 63 zeros and 8 length bytes.
    data.reserve(a.size() + b.size() + 72);
    data.append(a).append(b);
    // Taken before padding, since the length field counts message bits only. A 3-byte message
    // stores 24 and pads to one block; a 56-byte one is 57 with the marker, pads to 120 and ends
    // at 128, two blocks.
    const std::uint64_t bits = static_cast<std::uint64_t>(data.size()) * 8u;
    data += static_cast<char>(0x80);
    while (data.size() % 64 != 56) data += '\0';
    // The length goes in high byte first and fills the 8 bytes left after position 56, so the data
    // ends on a block boundary.
    for (int i = 7; i >= 0; --i) data += static_cast<char>((bits >> (i * 8)) & 0xFF);
    for (std::size_t at = 0; at < data.size(); at += 64)
        Compress(h, reinterpret_cast<const std::uint8_t*>(data.data() + at));
    Digest out{};
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 4; ++j) out[i * 4 + j] = static_cast<std::uint8_t>(h[i] >> (24 - j * 8));
    return out;
}

std::string Hex(const std::uint8_t* bytes, std::size_t count) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 0xF];
    }
    return out;
}

// Strips spaces, tabs and line ends from both ends, such as the newline that closes a one-line
// system file. Text made of nothing else comes back empty.
std::string Trimmed(std::string text) {
    const auto space = [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; };
    while (!text.empty() && space(text.back())) text.pop_back();
    std::size_t start = 0;
    while (start < text.size() && space(text[start])) ++start;
    return text.substr(start);
}

// The machine id, or nothing (logged) when it is missing, empty or not text.
// Containers and fresh system images have none, or an empty one: that is
// ordinary and only noted. A file that holds something else is warned about.
std::optional<std::string> ReadMachineId(const std::string& path) {
    std::string error;
    const std::optional<std::string> text = engine::FileSystem::ReadAll(path, MaxMachineIdBytes, &error);
    const std::string id = text ? Trimmed(*text) : std::string();
    // Spaces inside the id fail as well. Bytes above 127 fail whether char is signed or not: as
    // negatives they miss the lower bound, otherwise the upper one. Empty text passes all_of, so
    // emptiness is tested separately.
    const bool printable = std::all_of(id.begin(), id.end(), [](char c) { return c > ' ' && c < 127; });
    if (!id.empty() && printable) return id;
    // A size that cannot be had counts as 0, so a missing file takes the quiet branch below and
    // not the warning.
    const bool oversized = engine::FileSystem::Size(path).value_or(0) > MaxMachineIdBytes;
    if (oversized || !id.empty())
        engine::Log::WarningF(tag, "The machine id in '{}' is not one ({}): {}", path, oversized ? error : "not text",
                              Fallback);
    else
        engine::Log::InfoF(tag, "No machine id in '{}' ({}): {}", path, text ? "empty" : error, Fallback);
    return std::nullopt;
}

// Returns the id stored under key, or makes and stores one; an empty stored value counts as none.
// With hex set, the four hyphens go and 36 characters become 32, the same length as the hashed
// device id. A failed store is logged and the new id is still returned.
std::string KeptRandomId(const char* key, bool hex) {
    if (std::optional<std::string> kept = Keychain::Get(key); kept && !kept->empty()) return *kept;
    std::string made = DeviceIds::NewGuid();
    if (hex) made.erase(std::remove(made.begin(), made.end(), '-'), made.end());
    if (!Keychain::Set(key, made)) engine::Log::Warning(tag, "The new id is kept for this run only");
    return made;
}

}  // namespace

std::string DeviceIds::KeyedHash(std::string_view key, std::string_view message) {
    constexpr std::size_t block = 64;
    // A key of up to 64 bytes is used as it is and filled up with zeros; a longer one is replaced
    // by its 32-byte digest first. AppKey has 19 characters, so 45 zeros follow it.
    std::string paddedKey(key.size() > block ? std::string_view() : key);
    if (key.size() > block) {
        const Digest hashed = Sha256(key);
        paddedKey.assign(reinterpret_cast<const char*>(hashed.data()), hashed.size());
    }
    paddedKey.resize(block, '\0');
    std::string inner(block, '\0'), outer(block, '\0');
    for (std::size_t i = 0; i < block; ++i) {
        inner[i] = static_cast<char>(paddedKey[i] ^ 0x36);
        outer[i] = static_cast<char>(paddedKey[i] ^ 0x5c);
    }
    // The message is hashed behind the first masked key, and that raw 32-byte digest, not its hex
    // text, is hashed behind the second.
    const Digest innerHash = Sha256(inner, message);
    const Digest mac = Sha256(outer, std::string_view(reinterpret_cast<const char*>(innerHash.data()), innerHash.size()));
    return Hex(mac.data(), mac.size());
}

// The first answer is cached, so a later change of the machine id file goes unnoticed until
// SetMachineIdPath or Reset clears it. Half of the 64 hash digits are kept, which is 128 bits.
std::string DeviceIds::DeviceUniqueIdentifier() {
    State& state = Current();
    if (!state.deviceId.empty()) return state.deviceId;
    const std::optional<std::string> machine = ReadMachineId(state.machineIdPath);
    state.deviceId = machine ? KeyedHash(AppKey, *machine).substr(0, 32) : KeptRandomId(FallbackIdKey, true);
    return state.deviceId;
}

void DeviceIds::RequestAdvertisingId(AdvertisingIdCallback callback) {
    if (!callback) return;
    // The flag and the id are read now, not at delivery: switching tracking off or resetting the
    // id afterwards does not alter an answer already queued. While limited, no id is read or made.
    const bool limited = Keychain::Get(LimitTrackingKey).value_or("") == "1";
    const std::string id = limited ? std::string() : KeptRandomId(AdvertisingIdKey, false);
    const std::string error = limited ? "advertising identifier switched off" : "";
    engine::MainThreadDispatcher::Enqueue([callback, id, limited, error] { callback(id, !limited, error); });
}

void DeviceIds::ResetAdvertisingId() { Keychain::Delete(AdvertisingIdKey); }

// A missing key means enabled, so that is the state of a fresh keychain. The advertising id itself
// stays stored, and switching back on yields the same one.
void DeviceIds::SetTrackingEnabled(bool enabled) {
    if (enabled) Keychain::Delete(LimitTrackingKey);
    else Keychain::Set(LimitTrackingKey, "1");
}

std::string DeviceIds::NewGuid() {
    std::random_device source;
    std::array<std::uint8_t, 16> bytes{};
    for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(source() & 0xFF);
    // Fixes the version and variant bits that mark a random GUID and leaves the other 122 bits
    // random. 0xff becomes 0x4f in byte 6 and 0xbf in byte 8.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
    const std::string hex = Hex(bytes.data(), bytes.size());
    return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" +
           hex.substr(20);
}

std::string DeviceIds::DeviceModel() {
    const std::optional<std::string> text = engine::FileSystem::ReadAll("/sys/devices/virtual/dmi/id/product_name", 128);
    const std::string model = text ? Trimmed(*text) : std::string();
    // Unlike in the machine id, spaces are allowed here, since model names may hold several words.
    const bool printable = std::all_of(model.begin(), model.end(), [](char c) { return c >= ' ' && c < 127; });
    return model.empty() || !printable ? "Desktop" : model;
}

// Dropping the cached id makes the next request read the new path.
void DeviceIds::SetMachineIdPath(std::string path) {
    Current().machineIdPath = std::move(path);
    Current().deviceId.clear();
}

void DeviceIds::Reset() { Current() = State{}; }

}  // namespace sdk
