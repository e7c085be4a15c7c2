#include "AudioTestSupport.h"

#include "platform/audio/AudioDecoder.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/SndfileLibrary.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

namespace engine::test {
namespace {

struct Format {
    const char* name;
    int format;
    bool lossy;
    // An MP3 that states its length nowhere: no Xing or Info frame.
    bool withoutLengthHeader = false;
};

const Format formats[] = {
    {"wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, false},
    {"flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, false},
    {"ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, true},
    {"mp3", mp3Format, true},
    {"mp3_without_length_header", mp3Format, true, true},
};

constexpr int fileRate = 44100;
constexpr int frames = fileRate / 2;

std::vector<std::uint8_t> EncodeAs(const Format& format, const std::vector<float>& samples, int channels, int at) {
    auto bytes = Encode(samples, channels, at, format.format);
    return format.withoutLengthHeader ? WithoutLengthHeader(std::move(bytes)) : bytes;
}

// Half a second of a 441 Hz stereo tone in the given format.
std::vector<std::uint8_t> Tone(const Format& format) {
    return EncodeAs(format, Sine(441.0, frames, fileRate, 2, 0.5f), 2, fileRate);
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

    const TestFolder folder{"audio-decoder"};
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
    EXPECT_EQ(clip.frequency(), fileRate);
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
    const std::filesystem::path path = folder.File("misnamed_song.txt");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    const AudioDecodeResult result = AudioDecoder::Decode(path, "misnamed");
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
    const auto bytes = EncodeAs(GetParam(), Sine(441.0, 4 * fileRate, fileRate, 2, 0.5f), 2, fileRate);
    const std::filesystem::path path = folder.File("streamed");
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
        EXPECT_EQ(source.timeSamples(), fileRate);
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
}

// Read through by one who does not keep it (the analysis), a clip nobody
// plays is decoded in passing, not into the clip: the same frames the clip
// plays, and the clip still holds none of them.
TEST_P(DecoderTest, ReadingAFileThroughLeavesTheClipUndecoded) {
    const auto bytes = EncodeAs(GetParam(), Sine(441.0, 2 * fileRate, fileRate, 2, 0.5f), 2, fileRate);
    const std::filesystem::path path = folder.File("read-through");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    const auto clip = AudioDecoder::Decode(path, "read-through").clip;
    ASSERT_NE(clip, nullptr);
    // A clip decoded whole up front holds its frames already.
    const bool streams = clip->framesReady() == 0;
    if (GetParam().format != mp3Format) {
        EXPECT_TRUE(streams);
    }
    const auto channels = static_cast<std::size_t>(clip->channels());
    // Reads of odd sizes, as a reader's blocks fall.
    AudioClip::FrameReader read = clip->ReadFrames();
    AudioClip::Pcm frames;
    std::vector<std::int16_t> block(1000 * channels);
    for (std::size_t got = 1; got > 0;) {
        got = read(block);
        frames.insert(frames.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(got * channels));
    }
    if (streams) {
        EXPECT_EQ(clip->framesReady(), 0) << "the clip decoded what was only read through";
    }

    EXPECT_EQ(frames, *clip->pcm());
}

INSTANTIATE_TEST_SUITE_P(Formats, DecoderTest, ::testing::ValuesIn(formats),
                         [](const auto& info) { return std::string(info.param.name); });

std::filesystem::path WriteTemp(const TestFolder& folder, const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const std::filesystem::path path = folder.File(name + ".mp3");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
}

std::vector<std::string> ErrorLines(std::vector<std::string>& lines) {
    std::vector<std::string> errors;
    for (const std::string& line : lines) {
        if (line.find("[Audio]") != std::string::npos) errors.push_back(line);
    }
    return errors;
}

// The sound library is opened on the first decode; without it a decode
// fails with a message naming it (logged once), and once it is there again
// decoding works. A plain WAV file by path is read from its header and only
// opened when first heard: without the library it plays as silence, and the
// log says why.
TEST(AudioDecoderLibrary, AMissingSoundLibraryFailsTheDecodeAndSaysWhich) {
    const TestFolder folder("audio-decoder");
    Log::SetConsole(false);
    std::vector<std::string> lines;
    Log::AddSink([&](LogLevel, std::string_view line) { lines.emplace_back(line); });
    const auto write = [&folder](const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const auto path = folder.File(name);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return path;
    };
    const auto bytes = Tone(formats[0]);
    const auto path = write("tone.flac", Tone(formats[1]));
    const auto wavPath = write("tone.wav", bytes);
    SndfileLibrary::SetSoname("libsndfile-missing.so.1");
    const std::string missing = "The sound library libsndfile-missing.so.1 cannot be opened";
    const AudioDecodeResult fromBytes = AudioDecoder::Decode(bytes, "bytes");
    const AudioDecodeResult fromPath = AudioDecoder::Decode(path, "path");
    const auto job = AudioDecoder::DecodeAsync(path, "job");
    while (!job->isDone()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const AudioDecodeResult shaped = AudioDecoder::Decode(wavPath, "shaped");
    const float shapedPeak = shaped.clip ? Peak(*shaped.clip) : -1.0f;
    SndfileLibrary::SetSoname(SndfileLibrary::defaultSoname);
    EXPECT_EQ(fromBytes.clip, nullptr);
    EXPECT_NE(fromBytes.error.find(missing), std::string::npos) << fromBytes.error;
    EXPECT_EQ(fromPath.clip, nullptr);
    EXPECT_NE(fromPath.error.find(missing), std::string::npos) << fromPath.error;
    EXPECT_NE(job->error().find(missing), std::string::npos) << job->error();
    ASSERT_NE(shaped.clip, nullptr) << shaped.error;
    EXPECT_EQ(shaped.clip->samples(), frames);
    EXPECT_EQ(shapedPeak, 0.0f);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [&](const std::string& line) { return line.find("Cannot decode shaped: " + missing) != std::string::npos; }),
              1);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [&](const std::string& line) { return line.find(missing) != std::string::npos &&
                                                                  line.find("Cannot decode") == std::string::npos; }),
              1);
    const AudioDecodeResult again = AudioDecoder::Decode(bytes, "again");
    ASSERT_NE(again.clip, nullptr) << again.error;
    EXPECT_GT(Peak(*again.clip), 0.4f);
    const AudioDecodeResult againPath = AudioDecoder::Decode(wavPath, "again path");
    ASSERT_NE(againPath.clip, nullptr) << againPath.error;
    EXPECT_GT(Peak(*againPath.clip), 0.4f);
    Log::Reset();
}

struct Mp3Shape {
    int rate;
    int channels;
    bool constantBitrate;
};

// An MP3 that states its length nowhere decodes whole anyway, with the
// length known before play: every sample the encoder was given, in order.
// The decoder's own guess from the first frame would cut a variable-bitrate
// song short, and a constant-bitrate one by a frame or so.
TEST(AudioDecoderMp3, WithoutALengthHeaderEverySampleStreams) {
    if (!CanWriteMp3()) GTEST_SKIP() << "this libsndfile cannot write MP3";
    const TestFolder folder("audio-decoder");
    Log::SetConsole(false);
    std::vector<std::string> lines;
    Log::AddSink([&](LogLevel, std::string_view line) { lines.emplace_back(line); });
    const Mp3Shape shapes[] = {{44100, 2, false}, {22050, 1, false}, {48000, 1, false}, {32000, 2, true}, {24000, 2, true}};
    for (const Mp3Shape& shape : shapes) {
        SCOPED_TRACE(std::to_string(shape.rate) + " Hz, " + std::to_string(shape.channels) + " channels");
        const int encoded = 3 * shape.rate;
        const auto samples = Sine(441.0, encoded, shape.rate, shape.channels, 0.5f);
        const auto original = EncodeMp3(samples, shape.channels, shape.rate, shape.constantBitrate);
        const auto stripped = WithoutLengthHeader(original);
        ASSERT_LT(stripped.size(), original.size());
        const auto path = WriteTemp(folder, "no_length_header", stripped);
        const auto streamed = AudioDecoder::Decode(path, "streamed").clip;
        ASSERT_NE(streamed, nullptr);
        EXPECT_EQ(streamed->framesReady(), 0);  // opened only: nothing decoded before play
        const auto full = AudioDecoder::Decode(original, "full").clip;
        ASSERT_NE(full, nullptr);
        ASSERT_EQ(full->samples(), encoded);
        const auto whole = streamed->pcm();
        ASSERT_NE(whole, nullptr);
        EXPECT_EQ(streamed->framesReady(), streamed->samples());
        // The stripped header also told how much to drop at the start; the
        // usual delay is dropped instead, so the encoded samples sit where
        // they sat, each one as it was.
        const auto& want = *full->pcm();
        const auto channels = static_cast<std::size_t>(shape.channels);
        std::optional<std::size_t> shift;
        for (std::size_t d = 0; d <= 2304 && !shift; ++d) {
            if ((d + static_cast<std::size_t>(encoded)) * channels > whole->size()) break;
            if (std::equal(want.begin(), want.end(), whole->begin() + static_cast<std::ptrdiff_t>(d * channels))) {
                shift = d;
            }
        }
        ASSERT_TRUE(shift.has_value()) << streamed->samples() << " frames streamed for " << encoded;
        EXPECT_EQ(*shift, 0u);
        EXPECT_LE(streamed->samples(), static_cast<int>(*shift) + encoded + 2304);
        // In memory the same walk gives the same clip.
        const auto inMemory = AudioDecoder::Decode(stripped, "memory").clip;
        ASSERT_NE(inMemory, nullptr);
        EXPECT_EQ(*inMemory->pcm(), *whole);
        // Unloaded and loaded again it is the same length.
        streamed->UnloadAudioData();
        ASSERT_TRUE(streamed->LoadAudioData());
        EXPECT_EQ(*streamed->pcm(), *whole);
    }
    EXPECT_EQ(ErrorLines(lines), std::vector<std::string>{});
    Log::Reset();
}

// Tags around the frames and a last frame cut short, as a copy broken off
// leaves it: the whole frames play, and nothing is reported missing.
TEST(AudioDecoderMp3, TagsAndACutLastFrameAreSteppedOver) {
    if (!CanWriteMp3()) GTEST_SKIP() << "this libsndfile cannot write MP3";
    const TestFolder folder("audio-decoder");
    Log::SetConsole(false);
    std::vector<std::string> lines;
    Log::AddSink([&](LogLevel, std::string_view line) { lines.emplace_back(line); });
    const auto frames = WithoutLengthHeader(EncodeMp3(Sine(441.0, 2 * fileRate, fileRate, 2, 0.5f), 2, fileRate, true));
    std::vector<std::uint8_t> bytes{'I', 'D', '3', 3, 0, 0, 0, 0, 0, 20};
    bytes.resize(30, 0);
    bytes.insert(bytes.end(), frames.begin(), frames.end() - 100);
    std::vector<std::uint8_t> id3v1(128, ' ');
    std::memcpy(id3v1.data(), "TAG", 3);
    bytes.insert(bytes.end(), id3v1.begin(), id3v1.end());
    const auto path = WriteTemp(folder, "tagged_cut", bytes);
    const auto clip = AudioDecoder::Decode(path, "cut").clip;
    ASSERT_NE(clip, nullptr);
    const auto pcm = clip->pcm();
    ASSERT_NE(pcm, nullptr);
    EXPECT_GT(clip->samples(), 2 * fileRate - 2 * 1152);
    EXPECT_LT(clip->samples(), 2 * fileRate);
    EXPECT_EQ(clip->framesReady(), clip->samples());
    // Sound to the very end: no silence stands in for missing frames.
    const auto last = std::vector<std::int16_t>(pcm->end() - 2 * 441, pcm->end());
    EXPECT_GT(*std::max_element(last.begin(), last.end()), 12000);
    EXPECT_EQ(ErrorLines(lines), std::vector<std::string>{});
    Log::Reset();
}

// A file that loses its end after it was opened really is short: that is
// said, and the rest plays as silence.
TEST(AudioDecoderMp3, AFileCutAfterOpeningSaysSo) {
    if (!CanWriteMp3()) GTEST_SKIP() << "this libsndfile cannot write MP3";
    const TestFolder folder("audio-decoder");
    Log::SetConsole(false);
    std::vector<std::string> lines;
    Log::AddSink([&](LogLevel, std::string_view line) { lines.emplace_back(line); });
    const auto bytes = WithoutLengthHeader(EncodeMp3(Sine(441.0, 3 * fileRate, fileRate, 2, 0.5f), 2, fileRate, true));
    const auto path = WriteTemp(folder, "cut_later", bytes);
    const auto clip = AudioDecoder::Decode(path, "shrunk").clip;
    ASSERT_NE(clip, nullptr);
    std::filesystem::resize_file(path, bytes.size() / 2);
    const auto pcm = clip->pcm();
    ASSERT_NE(pcm, nullptr);
    EXPECT_EQ(pcm->size(), static_cast<std::size_t>(clip->samples()) * 2);
    const auto errors = ErrorLines(lines);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("shrunk ended after"), std::string::npos) << errors[0];
    EXPECT_EQ(pcm->back(), 0);
    Log::Reset();
}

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
