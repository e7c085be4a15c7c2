/*
 * Encodes short sounds in memory, shortens or alters their bytes, and checks whether they are
 * judged to be cut off. The check takes the start of a file, its last bytes and its full size, so
 * a caller need not read everything. One helper passes whole files as the start, and its verdict
 * is the yardstick for the short reads in the last test.
 */
#include "AudioTestSupport.h"

#include "platform/audio/TruncatedAudio.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace engine::test {
namespace {

// True when the bytes look cut. The tail is clamped to the size, since last() past the end of a
// span is undefined.
bool Cut(const std::vector<std::uint8_t>& bytes) {
    const std::span<const std::uint8_t> all(bytes);
    return TruncatedAudio::Check(all, all.last(std::min(all.size(), TruncatedAudio::tailBytes)), all.size());
}

std::vector<std::uint8_t> Ogg() {
    return Encode(Sine(440.0, 44100, 44100), 1, 44100, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
}

TEST(TruncatedAudio, WholeFilesPass) {
    EXPECT_FALSE(Cut(Ogg()));
    EXPECT_FALSE(Cut(Encode(Sine(440.0, 1000, 44100), 1, 44100, SF_FORMAT_WAV | SF_FORMAT_PCM_16)));
    EXPECT_FALSE(Cut({1, 2, 3}));  // not a kind it knows: left to the decoder
}

TEST(TruncatedAudio, OggCutOnAPageBoundaryLacksItsEnd) {
    const auto ogg = Ogg();
    // The start of the last page: everything before it is whole pages.
    const std::string magic = "OggS";
    // The last match is wanted, as each Ogg page opens with this mark.
    const auto last = std::find_end(ogg.begin(), ogg.end(), magic.begin(), magic.end());
    ASSERT_NE(last, ogg.end());
    EXPECT_TRUE(Cut(std::vector<std::uint8_t>(ogg.begin(), last)));
    // Ten bytes end inside the last page's header, which is at least 27 bytes long.
    EXPECT_TRUE(Cut(std::vector<std::uint8_t>(ogg.begin(), last + 10)));
}

TEST(TruncatedAudio, WavWithStreamingSizesIsNotCut) {
    auto wav = Encode(Sine(440.0, 1000, 44100), 1, 44100, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    wav.resize(wav.size() - 100);
    // The header still promises the 100 bytes just removed.
    EXPECT_TRUE(Cut(wav));
    for (const std::uint8_t fill : {std::uint8_t{0}, std::uint8_t{0xFF}}) {
        // Bytes 4 to 7 hold the RIFF size; a writer that cannot seek back leaves it at 0 or all
        // ones, so it proves nothing about the length.
        std::fill(wav.begin() + 4, wav.begin() + 8, fill);
        EXPECT_FALSE(Cut(wav)) << int{fill};
    }
}

TEST(TruncatedAudio, OnlyAFileWhoseTailItNeedsIsJudgedByItsTail) {
    const auto ogg = Ogg();
    const auto wav = Encode(Sine(440.0, 1000, 44100), 1, 44100, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    const std::vector<std::vector<std::uint8_t>> files = {
        ogg, std::vector<std::uint8_t>(ogg.begin(), ogg.end() - 10), wav,
        std::vector<std::uint8_t>(wav.begin(), wav.end() - 100), {1, 2, 3}};
    for (const auto& bytes : files) {
        const std::span<const std::uint8_t> all(bytes);
        const std::span<const std::uint8_t> head = all.first(std::min<std::size_t>(all.size(), 512));
        // An empty tail stands for one that was never read; the verdict must still match that of
        // the whole file.
        const std::span<const std::uint8_t> tail = TruncatedAudio::NeedsTail(head) ? all.last(std::min(all.size(), TruncatedAudio::tailBytes)) : std::span<const std::uint8_t>{};
        EXPECT_EQ(TruncatedAudio::Check(head, tail, all.size()), Cut(bytes)) << bytes.size();
    }
}

}  // namespace
}  // namespace engine::test
