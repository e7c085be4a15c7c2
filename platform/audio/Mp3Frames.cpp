#include "platform/audio/Mp3Frames.h"

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

// How far past the tags the first frame may sit: encoders leave a little
// padding or junk there, never much.
constexpr std::uint64_t searchBytes = 64 * 1024;
constexpr std::size_t id3v1Bytes = 128;
constexpr std::size_t apeFooterBytes = 32;

struct Header {
    int version = 0;  // 3: MPEG 1, 2: MPEG 2, 0: MPEG 2.5
    int rateIndex = 0;
    int sampleRate = 0;
    bool mono = false;
    bool crc = false;
    int length = 0;
    int samplesPerFrame = 0;
};

bool Mpeg1(int version) { return version == 3; }

int Kbps(int version, int index) {
    static constexpr int mpeg1[15] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    static constexpr int mpeg2[15] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    return Mpeg1(version) ? mpeg1[index] : mpeg2[index];
}

int FrameLength(int version, int bitrateIndex, int sampleRate, bool padding) {
    const int slots = Mpeg1(version) ? 144 : 72;
    return slots * Kbps(version, bitrateIndex) * 1000 / sampleRate + (padding ? 1 : 0);
}

// The side information a layer III frame starts with: a length header sits
// right after it.
int SideInfoBytes(int version, bool mono) {
    if (Mpeg1(version)) return mono ? 17 : 32;
    return mono ? 9 : 17;
}

// Layer III only, and no free-format bitrate: its frames have no length in
// their header.
std::optional<Header> Parse(const std::uint8_t* h) {
    if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0) return std::nullopt;
    Header header;
    header.version = (h[1] >> 3) & 3;
    const int layer = (h[1] >> 1) & 3;
    const int bitrateIndex = h[2] >> 4;
    header.rateIndex = (h[2] >> 2) & 3;
    const int emphasis = h[3] & 3;
    if (header.version == 1 || layer != 1 || bitrateIndex == 0 || bitrateIndex == 15 || header.rateIndex == 3 ||
        emphasis == 2) {
        return std::nullopt;
    }
    static constexpr int rates[3] = {44100, 48000, 32000};
    const int shift = header.version == 3 ? 0 : header.version == 2 ? 1 : 2;
    header.sampleRate = rates[header.rateIndex] >> shift;
    header.mono = (h[3] >> 6) == 3;
    header.crc = (h[1] & 1) == 0;
    header.length = FrameLength(header.version, bitrateIndex, header.sampleRate, (h[2] & 2) != 0);
    header.samplesPerFrame = Mpeg1(header.version) ? 1152 : 576;
    return header;
}

bool SameStream(const Header& a, const Header& b) {
    return a.version == b.version && a.rateIndex == b.rateIndex && a.mono == b.mono;
}

std::uint32_t Le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Reads through the caller's function a block at a time: the walk asks for
// four bytes a frame, mostly in order.
class Blocks {
public:
    Blocks(const Mp3Frames::Read& read, std::uint64_t size) : read(read), size(size) {}

    // False when the bytes are not all there.
    bool Get(std::uint64_t offset, std::span<std::uint8_t> out) {
        if (offset > size || out.size() > size - offset) return false;
        if (offset < start || offset + out.size() > start + block.size()) {
            if (out.size() > blockBytes) return read(offset, out) == out.size();
            block.resize(static_cast<std::size_t>(std::min<std::uint64_t>(blockBytes, size - offset)));
            block.resize(read(offset, block));
            start = offset;
            if (offset + out.size() > start + block.size()) return false;
        }
        std::memcpy(out.data(), block.data() + (offset - start), out.size());
        return true;
    }

private:
    static constexpr std::size_t blockBytes = 64 * 1024;
    const Mp3Frames::Read& read;
    std::uint64_t size;
    std::vector<std::uint8_t> block;
    std::uint64_t start = 0;
};

// Past any ID3v2 tags at the start.
std::uint64_t AfterId3v2(Blocks& bytes) {
    std::uint64_t at = 0;
    std::uint8_t tag[10];
    while (bytes.Get(at, tag) && std::memcmp(tag, "ID3", 3) == 0) {
        std::uint64_t length = 0;
        for (int i = 6; i < 10; ++i) length = (length << 7) | (tag[i] & 0x7f);  // syncsafe
        const bool footer = (tag[5] & 0x10) != 0;
        at += 10 + length + (footer ? 10 : 0);
    }
    return at;
}

// Before any ID3v1 and APE tags at the end.
std::uint64_t BeforeEndTags(Blocks& bytes, std::uint64_t begin, std::uint64_t size) {
    std::uint64_t end = size;
    std::uint8_t id3v1[3];
    if (end >= begin + id3v1Bytes && bytes.Get(end - id3v1Bytes, id3v1) && std::memcmp(id3v1, "TAG", 3) == 0) {
        end -= id3v1Bytes;
    }
    std::uint8_t footer[apeFooterBytes];
    if (end >= begin + apeFooterBytes && bytes.Get(end - apeFooterBytes, footer) &&
        std::memcmp(footer, "APETAGEX", 8) == 0) {
        // The size counts the items and the footer; a header may come first.
        const std::uint64_t tagBytes =
            std::uint64_t{Le32(footer + 12)} + ((Le32(footer + 20) & 0x80000000u) ? apeFooterBytes : 0);
        if (tagBytes <= end - begin) end -= tagBytes;
    }
    return end;
}

std::optional<Header> HeaderAt(Blocks& bytes, std::uint64_t at, std::uint64_t end) {
    std::uint8_t raw[4];
    if (at + 4 > end || !bytes.Get(at, raw)) return std::nullopt;
    return Parse(raw);
}

// A frame whose header is followed by another of the same stream (or by
// the end of the audio) is taken as the first: one alone may be chance.
std::optional<std::uint64_t> FirstFrame(Blocks& bytes, std::uint64_t from, std::uint64_t end) {
    const std::uint64_t last = std::min(end, from + searchBytes);
    for (std::uint64_t at = from; at + 4 <= last; ++at) {
        const auto header = HeaderAt(bytes, at, end);
        if (!header) continue;
        const std::uint64_t next = at + static_cast<std::uint64_t>(header->length);
        if (next == end) return at;
        const auto following = HeaderAt(bytes, next, end);
        if (following && SameStream(*header, *following)) return at;
    }
    return std::nullopt;
}

bool IsLengthHeader(Blocks& bytes, std::uint64_t at, const Header& header) {
    const auto side = static_cast<std::uint64_t>(SideInfoBytes(header.version, header.mono) + (header.crc ? 2 : 0));
    std::uint8_t tag[4];
    const auto has = [&](std::uint64_t offset, const char* name) {
        return offset + 4 <= static_cast<std::uint64_t>(header.length) && bytes.Get(at + offset, tag) &&
               std::memcmp(tag, name, 4) == 0;
    };
    return has(4 + side, "Xing") || has(4 + side, "Info") || has(36, "VBRI");
}

// The encoder's extension of a length header: a version text, then its
// settings, then the samples it put before and after the audio as two
// 12-bit numbers, and a check sum over the frame up to the sum.
constexpr int extensionBytes = 36;
constexpr int delaysAt = 21;
constexpr int sumAt = 34;
constexpr char versionText[] = "Velora";

// The sum the extension ends with: CRC-16 with the reflected 0x8005
// polynomial, from zero.
std::uint16_t Crc16(std::span<const std::uint8_t> bytes) {
    std::uint16_t crc = 0;
    for (const std::uint8_t byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
    }
    return crc;
}

// A stream that lost its length header lost the delay it stated too. Without
// one the decoder keeps the encoder's lead-in, which moves every onset of the
// song by some 13 ms and shifts the analysis frames against the music: the
// same song would give other notes than with its header. So the usual delay
// is stated, and an end padding that keeps every decoded sample after it.
void WriteDelays(std::vector<std::uint8_t>& frame, int extensionAt) {
    const int delay = Mp3Frames::usualEncoderDelay;
    const int padding = Mp3Frames::decoderDelay;
    std::uint8_t* at = frame.data() + extensionAt;
    // The decoder reads the delays only after a version text.
    std::memcpy(at, versionText, sizeof versionText - 1);
    at[delaysAt] = static_cast<std::uint8_t>(delay >> 4);
    at[delaysAt + 1] = static_cast<std::uint8_t>((delay & 0x0f) << 4 | (padding >> 8));
    at[delaysAt + 2] = static_cast<std::uint8_t>(padding & 0xff);
    const std::uint16_t sum = Crc16(std::span(frame.data(), static_cast<std::size_t>(extensionAt + sumAt)));
    at[sumAt] = static_cast<std::uint8_t>(sum >> 8);
    at[sumAt + 1] = static_cast<std::uint8_t>(sum & 0xff);
}

}  // namespace

std::optional<Mp3Frames> Mp3Frames::Scan(const Read& read, std::uint64_t size) {
    Blocks bytes(read, size);
    const std::uint64_t from = AfterId3v2(bytes);
    if (from >= size) return std::nullopt;
    const std::uint64_t end = BeforeEndTags(bytes, from, size);
    const auto first = FirstFrame(bytes, from, end);
    if (!first) return std::nullopt;
    const Header shape = *HeaderAt(bytes, *first, end);
    Mp3Frames found;
    found.begin = *first;
    found.samplesPerFrame = shape.samplesPerFrame;
    found.sampleRate = shape.sampleRate;
    found.channels = shape.mono ? 1 : 2;
    bytes.Get(*first, found.firstHeader);
    if (IsLengthHeader(bytes, *first, shape)) {
        found.hasLengthHeader = true;
        found.end = found.begin;
        return found;
    }
    std::uint64_t at = *first;
    for (;;) {
        const auto header = HeaderAt(bytes, at, end);
        if (!header || !SameStream(shape, *header)) break;  // junk, or another stream
        const std::uint64_t next = at + static_cast<std::uint64_t>(header->length);
        if (next > end) break;  // the last frame was cut short
        ++found.frames;
        at = next;
    }
    found.end = at;
    return found;
}

std::optional<Mp3Frames> Mp3Frames::Scan(std::span<const std::uint8_t> bytes) {
    const Read read = [bytes](std::uint64_t offset, std::span<std::uint8_t> out) -> std::size_t {
        if (offset >= bytes.size()) return 0;
        const std::size_t n = std::min<std::size_t>(out.size(), bytes.size() - static_cast<std::size_t>(offset));
        std::memcpy(out.data(), bytes.data() + offset, n);
        return n;
    };
    return Scan(read, bytes.size());
}

std::vector<std::uint8_t> Mp3Frames::LengthHeader() const {
    std::array<std::uint8_t, 4> h = firstHeader;
    h[1] |= 0x01;                               // no CRC
    h[2] = static_cast<std::uint8_t>(h[2] & ~0x02);  // no padding
    const auto shape = Parse(h.data());
    if (!shape) return {};
    const int tagAt = 4 + SideInfoBytes(shape->version, shape->mono);
    // The tag, its flags and the frame count, then the encoder's extension
    // with its delay, must fit: a low bitrate's frame may be too short.
    const int extensionAt = tagAt + 12;
    int bitrateIndex = h[2] >> 4;
    int length = shape->length;
    while (length < extensionAt + extensionBytes && bitrateIndex < 14) {
        length = FrameLength(shape->version, ++bitrateIndex, shape->sampleRate, false);
    }
    h[2] = static_cast<std::uint8_t>((h[2] & 0x0f) | (bitrateIndex << 4));
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(length), 0);
    std::copy(h.begin(), h.end(), frame.begin());
    std::memcpy(frame.data() + tagAt, "Xing", 4);
    const auto count = static_cast<std::uint32_t>(std::min<std::uint64_t>(frames, 0xFFFFFFFFu));
    const std::uint8_t fields[8] = {0, 0, 0, 1,  // flags: the frame count only
                                    static_cast<std::uint8_t>(count >> 24), static_cast<std::uint8_t>(count >> 16),
                                    static_cast<std::uint8_t>(count >> 8), static_cast<std::uint8_t>(count)};
    std::memcpy(frame.data() + tagAt + 4, fields, sizeof fields);
    if (length >= extensionAt + extensionBytes) WriteDelays(frame, extensionAt);
    return frame;
}

}  // namespace engine
