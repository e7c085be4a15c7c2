// A developer's session by name: developer mode, the stage editor from a
// row, the preview switch and the segment jump in a run.
#include "tests/app/AppProcess.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace app_process;

constexpr const char* developerScript = R"(wait Play_sunrise_run
wait ShowDebugMode
tap ShowDebugMode
tap ShowDebugMode
tap ShowDebugMode
tap ShowDebugMode
tap ShowDebugMode
tap ShowDebugMode
tap ShowDebugMode
tap ShowDebugMode
tap ShowDebugMode
tap ShowDebugMode
+30 wait FoldTools
tap FoldTools
wait Edit_neon_drift
tap Edit_neon_drift
+30 wait Save
tap Save
+30 wait Confirm
tap Confirm
+60 wait Play_sunrise_run
tap Play_sunrise_run
+300 wait FoldTools
tap FoldTools
wait PreviewMode
tap PreviewMode
+120 tap GoIndex
key down 5
+1 key up 5
+1 key down Enter
+1 key up Enter
+2 tap PlayIndex
+60 wait PlayIndex
)";

class DeveloperSessionTest : public GameAppTest {
protected:
    fs::path Script(const std::string& text) {
        const fs::path path = dir / "script.txt";
        std::ofstream(path) << text;
        return path;
    }
};

TEST_F(DeveloperSessionTest, PanelEditorPreviewAndSegmentJumpByName) {
    if (!GAME_DEVELOPER_BUILD) GTEST_SKIP() << "a release build has no developer mode";
    // The first start of a fresh folder plays the first song; this one only makes the save.
    FirstStart();
    const AppRun run = Run({"--headless", "--auto", "--data-dir", DataDir(), "--input-script", Script(developerScript).string(),
                            "--frames", "1500"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::size_t saved = run.output.find("Update success...!");
    const std::size_t preview = run.output.find("[LevelManager] Preview Mode");
    const std::size_t jump = run.output.find("[LevelManager] 5\n");
    ASSERT_NE(saved, std::string::npos) << run.output;
    ASSERT_NE(preview, std::string::npos) << run.output;
    ASSERT_NE(jump, std::string::npos) << run.output;
    EXPECT_LT(saved, preview);
    EXPECT_LT(preview, jump);
    // The jump ends the preview and continues the run from the segment.
    EXPECT_NE(run.output.find("[LevelManager] Normal Mode", jump), std::string::npos);
    EXPECT_NE(run.output.find("reborn_continue", jump), std::string::npos);
}

// The first-run test resets the player, runs one start without saving, and ends.
TEST_F(DeveloperSessionTest, FirstRunTestModeLastsOneStart) {
    if (!GAME_DEVELOPER_BUILD) GTEST_SKIP() << "a release build has no developer mode";
    FirstStart();
    std::string script = developerScript;
    script = script.substr(0, script.find("+30 wait FoldTools")) + "+30 wait TestFTUE\ntap TestFTUE\n+30 wait Confirm\ntap Confirm\n";
    const AppRun reset = Run({"--headless", "--data-dir", DataDir(), "--input-script", Script(script).string(), "--frames", "600"});
    ASSERT_EQ(reset.exitCode, 0) << reset.output;
    const fs::path save = fs::path(DataDir()) / "GameData.gd";
    const std::string afterReset = ReadFile(save);
    // Developer mode's stored flag went with the reset.
    EXPECT_EQ(ReadFile(fs::path(DataDir()) / "prefs.json").find("\"DebugMode\""), std::string::npos);
    const AppRun test = Run({"--headless", "--data-dir", DataDir(), "--frames", "300"});
    EXPECT_NE(test.output.find("You are playing in test FTUE MODE"), std::string::npos);
    EXPECT_EQ(ReadFile(save), afterReset);
    const AppRun next = Run({"--headless", "--data-dir", DataDir(), "--frames", "300"});
    EXPECT_EQ(next.output.find("You are playing in test FTUE MODE"), std::string::npos);
    EXPECT_NE(ReadFile(save), afterReset);
}

// A PNG's width and height from its header; zeros when it is not one.
std::pair<int, int> PngSize(const fs::path& path) {
    const std::string bytes = ReadFile(path);
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return {0, 0};
    const auto word = [&bytes](std::size_t at) {
        int value = 0;
        for (std::size_t i = 0; i < 4; ++i) value = value * 256 + static_cast<unsigned char>(bytes[at + i]);
        return value;
    };
    return {word(16), word(20)};
}

TEST_F(DeveloperSessionTest, TheScreenshotToolWritesFourTimesTheWindow) {
    if (!GAME_DEVELOPER_BUILD) GTEST_SKIP() << "a release build has no developer mode";
    FirstStart();
    std::string script = developerScript;
    script = script.substr(0, script.find("+30 wait FoldTools")) + "+30 wait ShotX4\ntap ShotX4\n+10 wait ShotX4\n";
    const fs::path home = dir / "home";
    fs::create_directories(home);
    const EnvChanges window{{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"SDL_VIDEODRIVER", "offscreen"},
                            {"SDL_AUDIODRIVER", "dummy"}, {"HOME", home.string()}, {"XDG_DESKTOP_DIR", std::nullopt},
                            // The GL driver keeps a few allocations to the end of a windowed process.
                            {"ASAN_OPTIONS", "detect_leaks=0"}};
    const fs::path last = dir / "last.png";
    const AppRun run = Run({"--data-dir", DataDir(), "--input-script", Script(script).string(), "--frames", "300",
                            "--screenshot", last.string()},
                           window);
    if (run.output.find("Window failed") != std::string::npos) GTEST_SKIP() << "no window here";
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::vector<fs::path> shots;
    for (const auto& entry : fs::directory_iterator(home / "Desktop"))
        if (entry.path().filename().string().rfind("SS-", 0) == 0) shots.push_back(entry.path());
    ASSERT_EQ(shots.size(), 1u);
    const auto [width, height] = PngSize(last);
    ASSERT_GT(width, 0);
    EXPECT_EQ(PngSize(shots.front()), std::make_pair(width * 4, height * 4));
}

// Without developer mode none of its controls can be reached.
TEST_F(DeveloperSessionTest, ToolsAreNotReachableWithDeveloperModeOff) {
    FirstStart();
    for (const char* name : {"FoldTools", "PreviewMode", "ValidateAll", "Edit_neon_drift"}) {
        const AppRun run = Run({"--headless", "--data-dir", DataDir(), "--input-script",
                                Script(std::string("wait ") + name + "\n").string(), "--frames", "300"});
        EXPECT_EQ(run.exitCode, 3) << name;
    }
}

}  // namespace
