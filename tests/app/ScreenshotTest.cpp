// Plays a built-in stage in a real window on a fixed clock and checks the
// pictures the harness writes at a few probe points: the road, the ball, the
// notes and an obstacle in the stage theme's colours.
#include "AppProcess.h"
#include "FullDisk.h"

#include <stb_image.h>

#include <array>
#include <cstdlib>
#include <memory>

using namespace app_process;

namespace {

struct Rgb {
    int r, g, b;
};

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;

    Rgb At(int x, int y) const {
        const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
        return {pixels[at], pixels[at + 1], pixels[at + 2]};
    }
    // Somewhere in the box (fractions of the picture, y from the top) a pixel
    // lies within `tolerance` of `color` on every channel.
    ::testing::AssertionResult Shows(Rgb color, float x0, float y0, float x1, float y1, int tolerance = 30) const {
        for (int y = static_cast<int>(y0 * height); y <= static_cast<int>(y1 * height) && y < height; ++y)
            for (int x = static_cast<int>(x0 * width); x <= static_cast<int>(x1 * width) && x < width; ++x) {
                const Rgb p = At(x, y);
                if (std::abs(p.r - color.r) <= tolerance && std::abs(p.g - color.g) <= tolerance &&
                    std::abs(p.b - color.b) <= tolerance)
                    return ::testing::AssertionSuccess();
            }
        const Rgb mid = At(static_cast<int>((x0 + x1) / 2 * width), static_cast<int>((y0 + y1) / 2 * height));
        return ::testing::AssertionFailure() << "no (" << color.r << "," << color.g << "," << color.b << ") in ["
                                             << x0 << "," << y0 << " - " << x1 << "," << y1 << "]; middle is ("
                                             << mid.r << "," << mid.g << "," << mid.b << ")";
    }
};

std::optional<Picture> Load(const fs::path& path) {
    int w = 0, h = 0, channels = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> data(stbi_load(path.c_str(), &w, &h, &channels, 3), stbi_image_free);
    if (!data) return std::nullopt;
    Picture picture{w, h, std::vector<unsigned char>(data.get(), data.get() + static_cast<std::size_t>(w) * h * 3)};
    return picture;
}

// The stage theme's sky, the plain and the sliding floor, the ball, the
// first speed class's gems, the diamonds and the obstacles, as lit on screen.
constexpr Rgb sky{18, 26, 61}, floorBlue{56, 154, 255}, floorTeal{42, 225, 217}, ball{250, 250, 255},
    diamond{210, 252, 254}, obstacle{200, 30, 40};

class ScreenshotTest : public GameAppTest {
protected:
    // One windowed auto run cut at `frame`, and the picture of its last
    // frame; a skip when this machine has no window. Each picture is its own
    // test, so that the runs go in parallel with the rest of the suite.
    std::optional<Picture> Shoot(long frame) {
        const fs::path png = dir / ("frame" + std::to_string(frame) + ".png");
        const fs::path output = dir / ("out" + std::to_string(frame) + ".txt");
        std::vector<std::string> args = {"--data-dir", (dir / ("data" + std::to_string(frame))).string(),
                                         "--stage", "sunrise_run", "--mode", "Easy", "--auto",
                                         "--frames", std::to_string(frame), "--screenshot", png.string()};
        Child child;
        child.pid = SpawnWindowed(args, output);
        const int code = child.Join();
        const std::string out = ReadFile(output);
        if (out.find("Window failed") != std::string::npos) return std::nullopt;
        // Cut by the frame cap mid-run: the run is unfinished, and says so.
        EXPECT_EQ(code, 3) << out;
        std::optional<Picture> picture = Load(png);
        EXPECT_TRUE(picture) << "no picture written: " << out;
        return picture;
    }

    // Under the display the tests run in, else a private virtual X server,
    // else the offscreen driver.
    pid_t SpawnWindowed(std::vector<std::string> args, const fs::path& output) {
        EnvChanges env{{"SDL_AUDIODRIVER", "dummy"}, {"ASAN_OPTIONS", "detect_leaks=0"}};
        const bool display = std::getenv("DISPLAY") != nullptr;
        const bool xvfb = !display && fs::exists("/usr/bin/xvfb-run");
        if (!display && !xvfb) env["SDL_VIDEODRIVER"] = "offscreen";
        if (!xvfb) return Spawn(args, env, output);
        args.insert(args.begin(), GameApp().string());
        args.insert(args.begin(), {"/usr/bin/xvfb-run", "-a", "-s", "-screen 0 1280x720x24"});
        std::vector<std::string> envStrings = ChildEnvironment(env);
        std::vector<char*> argv = Pointers(args);
        std::vector<char*> envp = Pointers(envStrings);
        const std::string outPath = output.string();
        const pid_t pid = fork();
        if (pid == 0) {
            if (!freopen(outPath.c_str(), "w", stdout) || dup2(fileno(stdout), STDERR_FILENO) < 0) _exit(126);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        return pid;
    }
};

TEST_F(ScreenshotTest, TheStartShowsTheRoadAndTheBallInTheThemesColours) {
    const std::optional<Picture> first = Shoot(300);
    if (!first) GTEST_SKIP() << "no window here: " << ReadFile(dir / "out300.txt");
    EXPECT_TRUE(first->Shows(sky, 0.45f, 0.05f, 0.55f, 0.15f, 12)) << "the theme's sky";
    EXPECT_TRUE(first->Shows(ball, 0.45f, 0.64f, 0.55f, 0.69f)) << "the ball on the road";
    EXPECT_TRUE(first->Shows(floorBlue, 0.45f, 0.85f, 0.55f, 0.95f)) << "the road under the ball";
    EXPECT_TRUE(first->Shows(floorBlue, 0.45f, 0.55f, 0.55f, 0.60f)) << "the road ahead";
}

TEST_F(ScreenshotTest, AJumpShowsTheBallInTheAirAndTheObstaclesInTheThemesColours) {
    const std::optional<Picture> air = Shoot(1500);
    if (!air) GTEST_SKIP() << "no window here: " << ReadFile(dir / "out1500.txt");
    EXPECT_TRUE(air->Shows(ball, 0.45f, 0.56f, 0.55f, 0.62f)) << "the ball";
    EXPECT_TRUE(air->Shows(sky, 0.44f, 0.64f, 0.56f, 0.70f, 12)) << "nothing under the ball in a jump";
    EXPECT_TRUE(air->Shows(obstacle, 0.75f, 0.70f, 0.95f, 0.88f, 50)) << "spikes beside the road";
    EXPECT_TRUE(air->Shows(floorBlue, 0.72f, 0.38f, 0.80f, 0.44f, 60)) << "the sky beacon in the road's colour";
    EXPECT_TRUE(air->Shows(floorBlue, 0.45f, 0.85f, 0.55f, 0.95f)) << "the road below";
}

TEST_F(ScreenshotTest, TheBonusRoadShowsTheBallAndItsDiamondsInTheThemesColours) {
    const std::optional<Picture> last = Shoot(4800);
    if (!last) GTEST_SKIP() << "no window here: " << ReadFile(dir / "out4800.txt");
    EXPECT_TRUE(last->Shows(ball, 0.45f, 0.64f, 0.55f, 0.69f)) << "the ball on the bonus road";
    EXPECT_TRUE(last->Shows(floorTeal, 0.45f, 0.85f, 0.55f, 0.95f)) << "the bonus road";
    EXPECT_TRUE(last->Shows(diamond, 0.45f, 0.55f, 0.55f, 0.62f)) << "its row of diamonds";
}

// Taller than the room a 720-line screen leaves: the size asked is kept all the same.
TEST_F(ScreenshotTest, TheWindowOpensAtTheSizeAsked) {
    const fs::path png = dir / "sized.png";
    const fs::path output = dir / "sized.txt";
    Child child;
    child.pid = SpawnWindowed({"--data-dir", DataDir(), "--frames", "20", "--window", "400x700", "--screenshot",
                               png.string()},
                              output);
    const int code = child.Join();
    const std::string out = ReadFile(output);
    if (out.find("Window failed") != std::string::npos) GTEST_SKIP() << "no window here: " << out;
    EXPECT_EQ(code, 0) << Tail(out);
    const std::optional<Picture> picture = Load(png);
    ASSERT_TRUE(picture) << Tail(out);
    EXPECT_EQ(picture->width, 400);
    EXPECT_EQ(picture->height, 700);
}

// A picture that could be begun but not written (the disk filled up) is
// told in the run's last lines and its status, not only in the log.
TEST_F(ScreenshotTest, APictureThatIsNotWrittenIsAFailure) {
    const fs::path png = dir / "full.png";
    FullDiskChild child({"--data-dir", DataDir(), "--frames", "20", "--window", "400x700", "--screenshot", png.string()},
                        {{"SDL_VIDEODRIVER", "offscreen"}, {"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt},
                         {"SDL_AUDIODRIVER", "dummy"}, {"ASAN_OPTIONS", "detect_leaks=0"}});
    const int code = child.Join();
    const std::string out = child.Output();
    if (out.find("Window failed") != std::string::npos) GTEST_SKIP() << "no window here: " << Tail(out);
    EXPECT_FALSE(fs::exists(png));
    EXPECT_NE(out.find("\nscreenshot not written: " + png.string() + " (it could not be written)\n"), std::string::npos)
        << Tail(out);
    // The save fails on the same full disk, and a lost save weighs most.
    EXPECT_EQ(code, 4) << Tail(out);
}

// A run that kept a picture of its best streak offers it on its result,
// and a tap shares that picture.
TEST_F(ScreenshotTest, AResultWithAPictureOfTheRunSharesIt) {
    FirstStart();
    const fs::path script = dir / "share.script";
    std::ofstream(script) << "wait Play_sunrise_run\ntap Play_sunrise_run\nwait Share\n+30 tap Share\n+60 app quit\n";
    const fs::path output = dir / "share.txt";
    Child child;
    child.pid = SpawnWindowed({"--data-dir", DataDir(), "--auto", "--input-script", script.string(), "--frames", "9000"},
                              output);
    const int code = child.Join();
    const std::string out = ReadFile(output);
    if (out.find("Window failed") != std::string::npos) GTEST_SKIP() << "no window here: " << out;
    EXPECT_EQ(code, 0) << Tail(out);
    const std::string shared = ReadFile(fs::path(DataDir()) / "share_outbox.jsonl");
    EXPECT_NE(shared.find("\"type\":\"image/png\""), std::string::npos) << Tail(out);
    EXPECT_TRUE(fs::exists(fs::path(DataDir()) / "velora.png"));
}

}  // namespace
