#include "AudioTestSupport.h"

#include "platform/audio/AudioDecoder.h"
#include "platform/audio/AudioSource.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace engine::test {
namespace {

struct Format {
    const char* name;
    int format;
    bool lossy;
};

const Format formats[] = {
    {"wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, false},
    {"flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, false},
    {"ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, true},
    {"mp3", mp3Format, true},
};

constexpr int rate = 44100;
constexpr int frames = rate / 2;

// Half a second of a 441 Hz stereo tone in the given format.
std::vector<std::uint8_t> Tone(const Format& format) {
    return Encode(Sine(441.0, frames, rate, 2, 0.5f), 2, rate, format.format);
}

bool Skip(const Format& format) {
    return format.format == mp3Format && !CanWriteMp3();
}

float Peak(const AudioClip& clip) {
    std::vector<float> samples(static_cast<std::size_t>(clip.samples()) * clip.channels());
    clip.GetData(samples, 0);
    float peak = 0.0f;
    for (const float s : samples) {
        peak = std::max(peak, std::abs(s));
    }
    return peak;
}

class DecoderTest : public ::testing::TestWithParam<Format> {
protected:
    void SetUp() override {
        if (Skip(GetParam())) {
            GTEST_SKIP() << "this libsndfile cannot write MP3";
        }
    }
    void TearDown() override { Log::Reset(); }
};

TEST_P(DecoderTest, DecodesBytesWithTheirShape) {
    const auto bytes = Tone(GetParam());
    ASSERT_FALSE(bytes.empty());
    const AudioDecodeResult result = AudioDecoder::Decode(bytes, "song");
    ASSERT_NE(result.clip, nullptr) << result.error;
    EXPECT_TRUE(result.error.empty());
    const AudioClip& clip = *result.clip;
    EXPECT_EQ(clip.name(), "song");
    EXPECT_EQ(clip.channels(), 2);
    EXPECT_EQ(clip.frequency(), rate);
    if (GetParam().lossy) {
        // Lossy codecs add encoder delay and padding.
        EXPECT_NEAR(clip.samples(), frames, 2048);
    } else {
        EXPECT_EQ(clip.samples(), frames);
    }
    EXPECT_NEAR(Peak(clip), 0.5f, 0.05f);
}

TEST_P(DecoderTest, DetectsTheTypeFromContentNotTheName) {
    const auto bytes = Tone(GetParam());
    const auto path = std::filesystem::path(testing::TempDir()) / ("misnamed_song_" + std::to_string(getpid()) + ".txt");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    const AudioDecodeResult result = AudioDecoder::Decode(path, "misnamed");
    std::filesystem::remove(path);
    ASSERT_NE(result.clip, nullptr) << result.error;
    EXPECT_EQ(result.clip->channels(), 2);
    EXPECT_NEAR(Peak(*result.clip), 0.5f, 0.05f);
}

TEST_P(DecoderTest, TruncatedFileGivesAnError) {
    Log::SetConsole(false);
    const auto bytes = Tone(GetParam());
    for (const double kept : {0.0, 0.1, 0.25, 0.5, 0.75, 0.99}) {
        const auto keep = std::max<std::size_t>(40, static_cast<std::size_t>(kept * static_cast<double>(bytes.size())));
        const std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(keep));
        const AudioDecodeResult result = AudioDecoder::Decode(cut, "cut");
        if (GetParam().format == mp3Format && keep > 40) {
            // MP3 frames stand alone: what is left still plays.
            continue;
        }
        EXPECT_EQ(result.clip, nullptr) << "kept " << keep << " bytes";
        EXPECT_FALSE(result.error.empty());
    }
}

TEST_P(DecoderTest, AsyncDecodeReachesFullProgress) {
    auto job = AudioDecoder::DecodeAsync(Tone(GetParam()), "async");
    job->Wait();
    EXPECT_TRUE(job->isDone());
    EXPECT_EQ(job->progress(), 1.0f);
    ASSERT_NE(job->clip(), nullptr) << job->error();
    EXPECT_EQ(job->clip()->name(), "async");
    EXPECT_TRUE(job->error().empty());
}

TEST_P(DecoderTest, UnloadedDataLoadsAgain) {
    const auto clip = AudioDecoder::Decode(Tone(GetParam()), "again").clip;
    ASSERT_NE(clip, nullptr);
    const int framesBefore = clip->samples();
    clip->UnloadAudioData();
    EXPECT_EQ(clip->pcm(), nullptr);
    ASSERT_TRUE(clip->LoadAudioData());
    EXPECT_EQ(clip->loadState(), AudioDataLoadState::Loaded);
    EXPECT_EQ(clip->samples(), framesBefore);
    EXPECT_NEAR(Peak(*clip), 0.5f, 0.05f);
}

// A file opened on a worker plays at once while its frames stream in, once
// heard: the same length, the same samples and the same mix as a whole decode.
TEST_P(DecoderTest, AFileOpenedOnAWorkerPlaysAsTheWholeDecodeDoes) {
    const auto bytes = Encode(Sine(441.0, 4 * rate, rate, 2, 0.5f), 2, rate, GetParam().format);
    const auto path = std::filesystem::path(testing::TempDir()) /
                      ("streamed_" + std::string(GetParam().name) + std::to_string(getpid()));
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    const auto whole = AudioDecoder::Decode(path, "whole").clip;
    auto job = AudioDecoder::DecodeAsync(path, "streamed");
    job->Wait();
    const auto streamed = job->clip();
    ASSERT_NE(whole, nullptr);
    ASSERT_NE(streamed, nullptr) << job->error();

    const auto mix = [](const std::shared_ptr<AudioClip>& clip) {
        AudioMixer::Instance().Reset();
        NullAudioDevice device;
        device.Open();
        device.SetCapture(true);
        AudioSource source;
        source.SetClip(clip);
        source.Play();
        device.Advance(4.5);
        return device.captured();
    };
    {
        // Unheard, the file is not decoded at all, and the position still moves.
        AudioMixer::Instance().Reset();
        NullAudioDevice device;
        device.Open();
        AudioSource source;
        source.SetClip(streamed);
        source.Play();
        device.Advance(1.0);
        EXPECT_EQ(source.timeSamples(), rate);
        if (GetParam().format != mp3Format) {
            EXPECT_EQ(streamed->framesReady(), 0);
        }
    }
    const std::vector<float> streamedMix = mix(streamed);
    EXPECT_EQ(streamedMix, mix(whole));
    EXPECT_EQ(streamed->samples(), whole->samples());
    EXPECT_EQ(*streamed->pcm(), *whole->pcm());
    EXPECT_EQ(streamed->framesReady(), streamed->samples());
    AudioMixer::Instance().Reset();
    std::filesystem::remove(path);
}

INSTANTIATE_TEST_SUITE_P(Formats, DecoderTest, ::testing::ValuesIn(formats),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AudioDecoder, GarbageGivesAnError) {
    Log::SetConsole(false);
    std::vector<std::uint8_t> noise(5000);
    std::uint32_t state = 12345;
    for (auto& b : noise) {
        state = state * 1664525u + 1013904223u;
        b = static_cast<std::uint8_t>(state >> 24);
    }
    const std::string text = "this is not a sound at all, just some words";
    const std::vector<std::vector<std::uint8_t>> inputs{
        {}, std::vector<std::uint8_t>(text.begin(), text.end()), std::vector<std::uint8_t>(4096, 0), noise,
        // A RIFF header with nothing after it.
        {'R', 'I', 'F', 'F', 0x24, 0, 0, 0, 'W', 'A', 'V', 'E'}};
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const AudioDecodeResult result = AudioDecoder::Decode(inputs[i], "junk");
        EXPECT_EQ(result.clip, nullptr) << "input " << i;
        EXPECT_FALSE(result.error.empty()) << "input " << i;
    }
    Log::Reset();
}

TEST(AudioDecoder, MissingFileGivesAnError) {
    Log::SetConsole(false);
    const AudioDecodeResult result = AudioDecoder::Decode(std::filesystem::path("/nonexistent/song.mp3"), "none");
    EXPECT_EQ(result.clip, nullptr);
    EXPECT_FALSE(result.error.empty());
    auto job = AudioDecoder::DecodeAsync(std::filesystem::path("/nonexistent/song.mp3"), "none");
    job->Wait();
    EXPECT_EQ(job->clip(), nullptr);
    EXPECT_FALSE(job->error().empty());
    Log::Reset();
}

TEST(AudioDecoder, FailureIsLogged) {
    Log::SetConsole(false);
    std::vector<std::string> lines;
    Log::AddSink([&](LogLevel, std::string_view line) { lines.emplace_back(line); });
    AudioDecoder::Decode(std::vector<std::uint8_t>(100, 7), "broken");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("[Audio] Cannot decode broken: ", 0), 0u) << lines[0];
    Log::Reset();
}

TEST(AudioDecoder, DroppingARunningJobCancelsIt) {
    Log::SetConsole(false);
    // Long enough that the job is still running when it is cancelled.
    auto bytes = Encode(Sine(440.0, 48000 * 20, 48000), 1, 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    auto job = AudioDecoder::DecodeAsync(std::move(bytes), "long");
    job->Cancel();
    job->Wait();
    EXPECT_TRUE(job->isDone());
    if (!job->clip()) {
        EXPECT_EQ(job->error(), "cancelled");
    }
    auto dropped = AudioDecoder::DecodeAsync(std::vector<std::uint8_t>(64, 1), "dropped");
    dropped.reset();  // must join, not crash
    Log::Reset();
}

}  // namespace
}  // namespace engine::test
