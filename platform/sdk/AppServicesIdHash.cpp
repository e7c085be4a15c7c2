/*
 * Turns an identifier into a short keyed hash. Of fetches the install's key, runs HMAC over the id
 * and writes the first bytes of the result as hex. Key looks in memory, then in the data folder,
 * and only then makes a new key and tries to keep it. Hmac is two passes of Sha256, which pads its
 * input to whole 64-byte blocks and feeds them in order to Compress. The texts stay the same only
 * as long as the key file does.
 */
#include "platform/sdk/AppServicesIdHash.h"

#include "platform/engine/Log.h"
#include "platform/engine/Paths.h"
#include "platform/engine/StaticReset.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/FileSystem.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <random>

namespace sdk {
namespace {

constexpr std::string_view Tag = "IdHash";
constexpr std::size_t KeyBytes = 32;

constexpr std::array<std::uint32_t, 64> RoundConstants = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// n must lie between 1 and 31, since a shift by 32 is undefined; the calls here use 2 to 25.
constexpr std::uint32_t Rotate(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// Mixes one 64-byte block into h; the caller must pass a full block, as nothing here checks its
// length.
void Compress(std::array<std::uint32_t, 8>& h, const std::uint8_t* block) {
    std::array<std::uint32_t, 64> w{};
    // Bytes are joined highest first whatever the machine's own order: 80 00 00 00 becomes
    // 0x80000000.
    for (int i = 0; i < 16; ++i)
        w[i] = std::uint32_t(block[4 * i]) << 24 | std::uint32_t(block[4 * i + 1]) << 16 |
               std::uint32_t(block[4 * i + 2]) << 8 | std::uint32_t(block[4 * i + 3]);
    for (int i = 16; i < 64; ++i) {
        const std::uint32_t s0 = Rotate(w[i - 15], 7) ^ Rotate(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const std::uint32_t s1 = Rotate(w[i - 2], 17) ^ Rotate(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    std::array<std::uint32_t, 8> v = h;
    for (int i = 0; i < 64; ++i) {
        const std::uint32_t s1 = Rotate(v[4], 6) ^ Rotate(v[4], 11) ^ Rotate(v[4], 25);
        const std::uint32_t choice = (v[4] & v[5]) ^ (~v[4] & v[6]);
        const std::uint32_t t1 = v[7] + s1 + choice + RoundConstants[i] + w[i];
        const std::uint32_t s0 = Rotate(v[0], 2) ^ Rotate(v[0], 13) ^ Rotate(v[0], 22);
        const std::uint32_t majority = (v[0] & v[1]) ^ (v[0] & v[2]) ^ (v[1] & v[2]);
        // Moves each word one place up, with v[7] wrapping round to v[0]. The sums above need the
        // old places, so they come first; afterwards v[4] holds the old v[3], which takes t1, and
        // v[0] is overwritten.
        std::rotate(v.rbegin(), v.rbegin() + 1, v.rend());
        v[0] = t1 + s0 + majority;
        v[4] += t1;
    }
    // The words from before the rounds are added back, so each block's result depends on all
    // blocks before it.
    for (int i = 0; i < 8; ++i) h[i] += v[i];
}

std::string Hex(const std::uint8_t* bytes, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += fmt::format("{:02x}", bytes[i]);
    return text;
}

std::optional<std::string>& CachedKey() {
    static std::optional<std::string> key;
    return key;
}

const engine::StaticReset::Entry resetKey{&AppServicesIdHash::Reset};

std::string NewKey() {
    std::random_device device;
    std::string key(KeyBytes, '\0');
    for (char& c : key) c = static_cast<char>(device() & 0xff);
    return key;
}

// The install's key, made on first use. A key that cannot be kept lasts this run only.
const std::string& Key() {
    std::optional<std::string>& cached = CachedKey();
    if (cached) return *cached;
    const std::string path = engine::Paths::persistentDataPath() + "/" + AppServicesIdHash::KeyFileName;
    if (engine::FileSystem::Exists(path)) {
        // A key of any other length is refused like an unreadable one. Its replacement changes the
        // text of every id from then on.
        if (auto bytes = engine::AtomicFile::Read(path, KeyBytes); bytes && bytes->size() == KeyBytes)
            return cached.emplace(std::move(*bytes));
        engine::Log::WarningF(Tag, "{} unreadable: a new key replaces it", path);
    }
    std::string error;
    // Cached before the write, so a failed write still leaves one key for the whole run.
    cached = NewKey();
    if (!engine::AtomicFile::Write(path, *cached, &error))
        engine::Log::ErrorF(Tag, "key not kept ({}): ids hash differently next run", error);
    return *cached;
}

}  // namespace

AppServicesIdHash::Digest AppServicesIdHash::Sha256(std::string_view bytes) {
    std::array<std::uint32_t, 8> h = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                      0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::string padded(bytes);
    // Padding is one 0x80 byte, zeros up to 56 modulo 64, then eight length bytes. A 3-byte
    // message fills one block (3 + 1 + 52 + 8 = 64); a 56-byte one has no room left for the length
    // and takes two.
    padded += '\x80';
    while (padded.size() % 64 != 56) padded += '\0';
    // Counts the bits of the message without its padding, written highest byte first: 3 bytes give
    // 24.
    const std::uint64_t bits = static_cast<std::uint64_t>(bytes.size()) * 8;
    for (int i = 7; i >= 0; --i) padded += static_cast<char>((bits >> (8 * i)) & 0xff);
    for (std::size_t at = 0; at < padded.size(); at += 64)
        Compress(h, reinterpret_cast<const std::uint8_t*>(padded.data() + at));
    Digest digest{};
    // Takes each word from its highest byte down: byte 5 is h[1] shifted right by 16.
    for (int i = 0; i < 32; ++i) digest[i] = static_cast<std::uint8_t>(h[i / 4] >> (24 - 8 * (i % 4)));
    return digest;
}

AppServicesIdHash::Digest AppServicesIdHash::Hmac(std::string_view key, std::string_view message) {
    std::string block(64, '\0');
    // A key longer than a block is replaced by its 32-byte digest; a shorter one, such as the
    // install's 32 bytes, is filled up with zeros.
    if (key.size() > 64) {
        const Digest shortKey = Sha256(key);
        std::copy(shortKey.begin(), shortKey.end(), block.begin());
    } else {
        std::copy(key.begin(), key.end(), block.begin());
    }
    std::string inner(64, '\0');
    std::string outer(64, '\0');
    for (int i = 0; i < 64; ++i) {
        inner[i] = static_cast<char>(block[i] ^ 0x36);
        outer[i] = static_cast<char>(block[i] ^ 0x5c);
    }
    const Digest innerDigest = Sha256(inner + std::string(message));
    return Sha256(outer + std::string(innerDigest.begin(), innerDigest.end()));
}

std::string AppServicesIdHash::Of(std::string_view id) {
    // Returns before Key, so an empty id does not create a key file.
    if (id.empty()) return {};
    const Digest digest = Hmac(Key(), id);
    // Two digits a byte: 8 of the 32 digest bytes make the 16 digits.
    return Hex(digest.data(), HexDigits / 2);
}

// Forgets the key in memory only; the next id reads the file again and hashes as before if the key
// was kept.
void AppServicesIdHash::Reset() { CachedKey().reset(); }

}  // namespace sdk
