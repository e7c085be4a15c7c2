// The frame walk on MP3s built by hand: silent layer III frames with the
// tags, junk and cuts that real files carry.
#include "platform/audio/Mp3Frames.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace engine::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Shape {
    std::uint8_t b1, b2, b3;  // header bytes after the sync byte, padding clear
    int length;               // bytes a frame without padding takes
    int samplesPerFrame;
    int rate;
    int channels;
};

// 128 kbit/s at 44.1 kHz, joint stereo: 417 bytes, 418 padded.
constexpr Shape stereo{0xFB, 0x90, 0x64, 417, 1152, 44100, 2};
// 64 kbit/s at 22.05 kHz, mono: 208 bytes.
constexpr Shape mono22{0xF3, 0x80, 0xC4, 208, 576, 22050, 1};

// A silent frame: zero side information decodes to silence.
Bytes Frame(const Shape& shape, bool padded = false) {
    Bytes frame(static_cast<std::size_t>(shape.length + (padded ? 1 : 0)), 0);
    frame[0] = 0xFF;
    frame[1] = shape.b1;
    frame[2] = static_cast<std::uint8_t>(shape.b2 | (padded ? 0x02 : 0));
    frame[3] = shape.b3;
    return frame;
}

Bytes Frames(const Shape& shape, int count) {
    Bytes out;
    for (int i = 0; i < count; ++i) {
        const Bytes frame = Frame(shape, i % 3 == 1);  // padded now and then, as at 44.1 kHz
        out.insert(out.end(), frame.begin(), frame.end());
    }
    return out;
}

Bytes Id3v2(std::uint32_t body) {
    Bytes tag{'I', 'D', '3', 4, 0, 0, static_cast<std::uint8_t>((body >> 21) & 0x7f),
              static_cast<std::uint8_t>((body >> 14) & 0x7f), static_cast<std::uint8_t>((body >> 7) & 0x7f),
              static_cast<std::uint8_t>(body & 0x7f)};
    tag.resize(10 + body, 0xFF);  // a frame sync in the tag must not count
    return tag;
}

Bytes Id3v1() {
    Bytes tag(128, ' ');
    std::memcpy(tag.data(), "TAG", 3);
    return tag;
}

// An APE tag with a header, one item, and its footer.
Bytes Ape() {
    const auto block = [](std::uint32_t flags) {
        Bytes b(32, 0);
        std::memcpy(b.data(), "APETAGEX", 8);
        b[8] = 0xD0, b[9] = 0x07;  // version 2000
        b[12] = 32 + 16;           // item bytes and footer
        b[16] = 1;
        b[20] = static_cast<std::uint8_t>(flags), b[23] = static_cast<std::uint8_t>(flags >> 24);
        return b;
    };
    Bytes tag = block(0xA0000000u);
    const Bytes item(16, 0xFF);
    tag.insert(tag.end(), item.begin(), item.end());
    const Bytes footer = block(0x80000000u);
    tag.insert(tag.end(), footer.begin(), footer.end());
    return tag;
}

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct Case {
    std::string name;
    Bytes bytes;
    std::uint64_t begin;
    std::uint64_t frames;
    Shape shape;
};

TEST(Mp3Frames, CountsTheFramesBetweenTagsJunkAndCuts) {
    const Bytes ten = Frames(stereo, 10);
    const Bytes one = Frame(stereo);
    const Bytes cut(one.begin(), one.begin() + 200);
    const Bytes junk(500, 0x55);
    const std::vector<Case> cases = {
        {"frames alone", ten, 0, 10, stereo},
        {"ID3v2 and ID3v1 tags", Id3v2(300) + ten + Id3v1(), 310, 10, stereo},
        {"APE and ID3v1 tags", ten + Ape() + Id3v1(), 0, 10, stereo},
        {"junk after the frames", ten + junk + Frames(stereo, 5), 0, 10, stereo},
        {"a last frame cut short", ten + cut, 0, 10, stereo},
        {"a cut frame before a tag", ten + cut + Id3v1(), 0, 10, stereo},
        {"padding after the ID3v2 tag", Id3v2(20) + Bytes(7, 0) + ten, 37, 10, stereo},
        {"another sample rate after a while", ten + Frames(mono22, 4), 0, 10, stereo},
        {"MPEG 2 mono", Frames(mono22, 7), 0, 7, mono22},
        {"a single frame", Frame(stereo), 0, 1, stereo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto found = Mp3Frames::Scan(c.bytes);
        ASSERT_TRUE(found.has_value());
        EXPECT_FALSE(found->hasLengthHeader);
        EXPECT_EQ(found->begin, c.begin);
        EXPECT_EQ(found->frames, c.frames);
        EXPECT_EQ(found->samplesPerFrame, c.shape.samplesPerFrame);
        EXPECT_EQ(found->sampleRate, c.shape.rate);
        EXPECT_EQ(found->channels, c.shape.channels);
        // The frames end where they were laid, every one of them whole.
        EXPECT_EQ(found->end, c.begin + static_cast<std::uint64_t>(c.shape.length) * c.frames + (c.frames + 1) / 3);
    }
}

TEST(Mp3Frames, FindsNoFramesInOtherBytes) {
    const std::string text = "just some words, not a sound at all";
    const Bytes ten = Frames(stereo, 10);
    Bytes layer2 = Frames(stereo, 4);
    for (std::size_t at = 0; at < layer2.size(); at += static_cast<std::size_t>(stereo.length)) layer2[at + 1] = 0xFD;
    Bytes freeFormat = Frame(stereo);
    freeFormat[2] = 0x00;
    const std::vector<std::pair<std::string, Bytes>> cases = {
        {"nothing", {}},
        {"text", Bytes(text.begin(), text.end())},
        {"a header alone", Bytes{0xFF, 0xFB, 0x90, 0x64}},
        {"a lone sync in zeros", Bytes(4, 0) + Bytes{0xFF, 0xFB, 0x90, 0x64} + Bytes(1000, 0)},
        {"layer II", layer2},
        {"free format", freeFormat + freeFormat},
        {"an ID3v2 tag claiming more than there is", Bytes{'I', 'D', '3', 4, 0, 0, 0, 0, 0x7f, 0x7f} + ten},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(Mp3Frames::Scan(bytes).has_value());
    }
}

TEST(Mp3Frames, SpotsALengthHeaderAndWritesOne) {
    Mp3Frames found = *Mp3Frames::Scan(Frames(stereo, 6));
    EXPECT_EQ(found.frames, 6u);
    // What it writes is a length header to the walk as well, and leaves
    // the stream's shape as it was.
    const Bytes header = found.LengthHeader();
    const auto again = Mp3Frames::Scan(header + Frames(stereo, 6));
    ASSERT_TRUE(again.has_value());
    EXPECT_TRUE(again->hasLengthHeader);
    EXPECT_EQ(again->sampleRate, stereo.rate);
    EXPECT_EQ(again->channels, 2);
    const std::string text(header.begin(), header.end());
    const std::size_t at = text.find("Xing");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(header[at + 11], 6);  // the frame count, big-endian
    // A frame too short for the header at this bitrate gets a larger one:
    // 8 kbit/s at 24 kHz in stereo is 24 bytes a frame.
    constexpr Shape tiny{0xF3, 0x14, 0x64, 24, 576, 24000, 2};
    found = *Mp3Frames::Scan(Frames(tiny, 3));
    EXPECT_EQ(found.frames, 3u);
    const Bytes roomy = found.LengthHeader();
    EXPECT_GE(roomy.size(), 4u + 17u + 12u);
    const auto tinyAgain = Mp3Frames::Scan(roomy + Frames(tiny, 3));
    ASSERT_TRUE(tinyAgain.has_value());
    EXPECT_TRUE(tinyAgain->hasLengthHeader);
    EXPECT_EQ(tinyAgain->sampleRate, tiny.rate);
}

}  // namespace
}  // namespace engine::test
