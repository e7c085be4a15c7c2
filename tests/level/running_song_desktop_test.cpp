// A windowed run with SDL's disk audio driver, which writes what was mixed for
// the sound card to a file. Where the song sits in that recording says what
// was heard at each output frame; the song clock, logged with the output frame
// being heard, stays within 20 ms of it over the whole song.
//
// The disk driver is no sound card, and a busy machine shows in its file in
// two ways the game does not cause: whole buffers of silence before the
// game's first, written while the device opened paused, and a thread that
// sleeps between buffers and wakes late, a hitch the clock smooths out over a
// few frames as it would on a device. The silence is counted from the run's
// own heard positions; for the hitches, each five seconds of the song are
// measured by the median of their readings: a hitch moves one reading, a
// clock out of step moves them all.
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDecoder.h"
#include "tests/app/AppProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace app_process;

constexpr int Rate = 48000;
constexpr const char* Stage = "paper_lanterns";

struct ClockLine {
    double clock;
    double heard;
    std::int64_t outputFrame;
};

std::vector<ClockLine> ClockLines(const std::string& log) {
    static const std::regex pattern(R"(\[LevelManager\] Song clock ([0-9.]+) s, music heard at ([-0-9.]+) s \(output frame (\d+)\))");
    std::vector<ClockLine> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_search(line, m, pattern)) lines.push_back({std::stod(m[1]), std::stod(m[2]), std::stoll(m[3])});
    }
    return lines;
}

// The recording as mono, one value per output frame.
std::vector<float> MonoOfRecording(const std::string& bytes) {
    std::vector<float> stereo(bytes.size() / sizeof(float));
    std::memcpy(stereo.data(), bytes.data(), stereo.size() * sizeof(float));
    std::vector<float> mono(stereo.size() / 2);
    for (std::size_t i = 0; i < mono.size(); ++i) mono[i] = stereo[2 * i] + stereo[2 * i + 1];
    return mono;
}

// The song as the mixer plays it: mono, at the output rate, linear between
// the clip's frames.
std::vector<float> SongAtOutputRate(const engine::AudioClip& clip) {
    const int channels = clip.channels();
    std::vector<float> data(static_cast<std::size_t>(clip.samples()) * channels);
    EXPECT_TRUE(clip.GetData(data, 0));
    const auto at = [&](std::size_t frame) {
        float sum = 0.0f;
        for (int c = 0; c < channels; ++c) sum += data[frame * channels + c];
        return sum;
    };
    const double step = static_cast<double>(clip.frequency()) / Rate;
    std::vector<float> out(static_cast<std::size_t>(clip.samples() / step));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double position = i * step;
        const auto frame = static_cast<std::size_t>(position);
        const double t = position - frame;
        const float next = frame + 1 < static_cast<std::size_t>(clip.samples()) ? at(frame + 1) : 0.0f;
        out[i] = static_cast<float>((1.0 - t) * at(frame) + t * next);
    }
    return out;
}

// The recording frame at which the song's start lies, searched from a tenth
// of a second before a guess to half a second after it (the silence SDL
// writes before the game's first buffer puts it later) by correlating half a
// second of the song from songFrame on; the correlation of the best lag goes
// to match.
std::int64_t SongStartIn(const std::vector<float>& recording, const std::vector<float>& song, std::int64_t guess,
                         std::int64_t songFrame, double& match) {
    constexpr std::int64_t Window = Rate / 2;
    constexpr std::int64_t Before = Rate / 10;
    constexpr std::int64_t After = Rate / 2;
    double songEnergy = 0.0;
    for (std::int64_t j = 0; j < Window; ++j) songEnergy += double(song[songFrame + j]) * song[songFrame + j];
    std::int64_t best = guess;
    match = -1.0;
    for (std::int64_t start = guess - Before; start <= guess + After; ++start) {
        const std::int64_t from = start + songFrame;
        if (from < 0 || from + Window > static_cast<std::int64_t>(recording.size())) continue;
        double dot = 0.0;
        double energy = 0.0;
        for (std::int64_t j = 0; j < Window; ++j) {
            dot += double(recording[from + j]) * song[songFrame + j];
            energy += double(recording[from + j]) * recording[from + j];
        }
        const double correlation = energy > 0.0 ? dot / std::sqrt(energy * songEnergy) : 0.0;
        if (correlation > match) {
            match = correlation;
            best = start;
        }
    }
    return best;
}

double Median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// The median of each run of width values in turn; the last run ends with the
// last value.
std::vector<double> WindowMedians(const std::vector<double>& values, std::size_t width) {
    std::vector<double> medians;
    for (std::size_t from = 0; from < values.size(); from += width) {
        const std::size_t begin = std::min(from, values.size() > width ? values.size() - width : 0);
        medians.push_back(Median({values.begin() + begin, values.begin() + std::min(begin + width, values.size())}));
    }
    return medians;
}

class DesktopSongClockTest : public GameAppTest {};

TEST_F(DesktopSongClockTest, TheClockStaysWithinTwentyMillisecondsOfTheRecordedSong) {
    const fs::path recording = dir / "mixed.raw";
    const fs::path log = dir / "run.log";
    const EnvChanges env{{"DISPLAY", std::nullopt},
                         {"WAYLAND_DISPLAY", std::nullopt},
                         {"SDL_VIDEODRIVER", "offscreen"},
                         {"SDL_AUDIODRIVER", "disk"},
                         {"SDL_DISKAUDIOFILE", recording.string()}};
    const AppRun run = Run({"--data-dir", DataDir(), "--stage", Stage, "--auto", "--log-file", log.string()}, env);
    if (run.output.find("Output: SDL audio (disk)") == std::string::npos)
        GTEST_SKIP() << "SDL did not open a window with the disk driver here:\n" << run.output;
    const std::string logged = ReadFile(log);
    const std::vector<ClockLine> lines = ClockLines(logged);
    ASSERT_FALSE(lines.empty()) << run.output;
    std::smatch opened;
    ASSERT_TRUE(std::regex_search(logged, opened, std::regex(R"(Opened SDL audio \(disk\).* (\d+) frames a buffer)")))
        << run.output;
    const std::int64_t bufferFrames = std::stoll(opened[1]);
    // A run that falls off the road early is measured over what it played;
    // a whole song is measured to its end note.
    if (run.output.find("result state=Complete") != std::string::npos)
        EXPECT_GT(lines.back().clock, 60.0) << "the clock is logged every half second to the end of the song";
    else
        ASSERT_GT(lines.back().clock, 10.0) << run.output;

    const engine::AudioDecodeResult decoded =
        engine::AudioDecoder::Decode(fs::path(GAME_RESOURCES_DIR) / "tracks" / (std::string(Stage) + "_Easy.mp3"), "song");
    ASSERT_TRUE(decoded.clip) << decoded.error;
    const std::vector<float> song = SongAtOutputRate(*decoded.clip);
    const std::vector<float> mixed = MonoOfRecording(ReadFile(recording));

    // Five seconds in, the music has faded in; the game's own claim of what
    // it heard there is the guess, the recording decides.
    const auto probe = std::find_if(lines.begin(), lines.end(), [](const ClockLine& l) { return l.clock >= 5.0; });
    ASSERT_NE(probe, lines.end());
    const auto songFrame = static_cast<std::int64_t>(probe->clock * Rate);
    double match = 0.0;
    const std::int64_t start = SongStartIn(mixed, song, probe->outputFrame - songFrame, songFrame, match);
    ASSERT_GT(match, 0.8) << "the song was not found in the recording";

    // The device opens paused, and until the game starts it SDL writes whole
    // buffers of silence that the game never mixed: the busier the machine,
    // the more of them. The song's start in the game's own output, as its
    // heard positions place it, tells how many there were; what is left over
    // is a song not where the game hears it.
    std::vector<double> startsInOutput;
    for (const ClockLine& line : lines) startsInOutput.push_back(static_cast<double>(line.outputFrame) - line.heard * Rate);
    const double lead = static_cast<double>(start) - Median(startsInOutput);
    const double buffers = std::round(lead / bufferFrames);
    EXPECT_GE(buffers, 0.0) << "the song lies " << -lead << " frames before where the game hears it";
    EXPECT_LT(std::abs(lead - buffers * bufferFrames), Rate / 1000.0)
        << "the song lies " << lead << " frames from where the game hears it, not whole buffers of " << bufferFrames;
    const std::int64_t silence = static_cast<std::int64_t>(std::max(0.0, buffers)) * bufferFrames;

    // How far each reading is from the recording at its output frame, in seconds.
    std::vector<double> clockGaps;
    std::vector<double> heardGaps;
    double widest = 0.0;
    for (const ClockLine& line : lines) {
        const double recorded = static_cast<double>(line.outputFrame + silence - start) / Rate;
        clockGaps.push_back(std::abs(line.clock - recorded));
        heardGaps.push_back(line.heard - recorded);
        widest = std::max(widest, clockGaps.back());
    }
    RecordProperty("widest_gap_ms", static_cast<int>(std::lround(widest * 1000.0)));
    // The lines come every half second: ten of them are five seconds of song.
    constexpr std::size_t Window = 10;
    const std::vector<double> clock = WindowMedians(clockGaps, Window);
    const std::vector<double> heard = WindowMedians(heardGaps, Window);
    for (std::size_t i = 0; i < clock.size(); ++i) {
        const double from = lines[std::min(i * Window, lines.size() - 1)].clock;
        EXPECT_LT(clock[i], 0.020) << "the clock, in the five seconds from " << from << " s";
        // The song's position and the output it is mixed into keep together.
        EXPECT_NEAR(heard[i], 0.0, 0.002) << "the heard position, in the five seconds from " << from << " s";
    }
}

}  // namespace
