// The windowed program with SDL's disk audio driver: what it mixed for the
// sound card is written to a file, and the song is in it.
#include "tests/app/AppProcess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace app_process;

constexpr int Rate = 48000;
constexpr double Silence = 0.003;
// What the mixer writes when nothing plays.
constexpr double Nothing = 1e-6;

// Levels of each half second of a file of interleaved stereo floats.
std::vector<double> HalfSecondLevels(const std::string& bytes) {
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    std::vector<double> levels;
    const std::size_t window = Rate;  // half a second of stereo samples
    for (std::size_t at = 0; at + window <= samples.size(); at += window) {
        double sum = 0.0;
        for (std::size_t i = at; i < at + window; ++i) sum += static_cast<double>(samples[i]) * samples[i];
        levels.push_back(std::sqrt(sum / static_cast<double>(window)));
    }
    return levels;
}

class DesktopSoundTest : public GameAppTest {};

TEST_F(DesktopSoundTest, TheDiskDriverRecordsTheSongOfARun) {
    const fs::path recording = dir / "mixed.raw";
    const EnvChanges env{{"DISPLAY", std::nullopt},
                         {"WAYLAND_DISPLAY", std::nullopt},
                         {"SDL_VIDEODRIVER", "offscreen"},
                         {"SDL_AUDIODRIVER", "disk"},
                         {"SDL_DISKAUDIOFILE", recording.string()}};
    // Twenty seconds of a windowed run: loading, the first touch, the song.
    const AppRun run = Run({"--data-dir", DataDir(), "--stage", "sunrise_run", "--auto", "--frames", "1200"}, env);
    if (run.output.find("Output: SDL audio (disk)") == std::string::npos)
        GTEST_SKIP() << "SDL did not open a window with the disk driver here:\n" << run.output;
    ASSERT_NE(run.output.find("StateChanged: Ready -> Play"), std::string::npos) << run.output;
    const std::vector<double> levels = HalfSecondLevels(ReadFile(recording));
    std::string shown;
    for (const double level : levels) shown += std::to_string(level) + " ";
    // The driver may start a while before the intro sound; then the intro,
    // then loading is silent, and the song starts after that silence, however
    // long a loaded machine took to get there. When the program quits, the
    // driver may still write silence, and on a slow machine the song may have
    // ended (its fade, then quiet): the recording ends with the last half
    // second heard.
    std::size_t intro = 0;
    while (intro < levels.size() && levels[intro] < Nothing) ++intro;
    std::size_t quiet = intro;
    while (quiet < levels.size() && levels[quiet] >= Nothing) ++quiet;
    std::size_t song = quiet;
    while (song < levels.size() && levels[song] < Nothing) ++song;
    std::size_t end = levels.size();
    while (end > song && levels[end - 1] < Silence) --end;
    // Its first second rises from quiet; from then on every half second is
    // heard, but for the last one, which the quit may cut.
    const std::size_t from = song + 2;
    ASSERT_GE(end, from + 5) << "less than three seconds of the song were recorded: " << shown;
    for (std::size_t w = from; w + 1 < end; ++w)
        EXPECT_GT(levels[w], Silence) << "silent half second " << w << " of " << shown;
}

}  // namespace
