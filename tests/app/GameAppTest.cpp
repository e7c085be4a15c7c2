// Runs the game program itself, as a player or CI would.
#include "tests/app/AppProcess.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {
using namespace app_process;

TEST_F(GameAppTest, HelpListsEveryOption) {
    const AppRun run = Run({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    for (const char* option : {"--headless", "--data-dir", "--resources", "--frames", "--log-file", "--input-script",
                               "--dump-ui", "--auto", "--window"})
        EXPECT_NE(run.output.find(option), std::string::npos) << option << " missing from:\n" << run.output;
    // The script format and what each exit status means.
    for (const char* text : {"wait <Name>", "tap <Name>", "+N frames", "Exit status:"})
        EXPECT_NE(run.output.find(text), std::string::npos) << text << " missing from:\n" << run.output;
    // Every status the program exits with, the usage status among them.
    const std::string statuses = run.output.substr(std::min(run.output.find("Exit status:"), run.output.size()));
    for (int code = 0; code <= 5; ++code)
        EXPECT_NE(statuses.find("\n  " + std::to_string(code) + "  "), std::string::npos) << code << " in:\n" << statuses;
    EXPECT_NE(statuses.find("the command line is wrong"), std::string::npos) << statuses;
}

TEST_F(GameAppTest, HeadlessRunsWriteByteIdenticalLogs) {
    std::vector<std::string> logs;
    for (const char* name : {"a.log", "b.log"}) {
        // The same fresh data folder each time, as on a first launch.
        fs::remove_all(DataDir());
        const std::string log = (dir / name).string();
        const AppRun run = Run({"--headless", "--frames", "600", "--data-dir", DataDir(), "--log-file", log});
        ASSERT_EQ(run.exitCode, 0) << run.output;
        // Each install draws its own ids; everything else must match.
        static const std::regex ids("[0-9a-f]{16,}|[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}");
        logs.push_back(std::regex_replace(ReadFile(log), ids, "<id>"));
    }
    EXPECT_NE(logs[0].find("[App] Headless run ended after 600 frames (10.00 s of game time)"), std::string::npos)
        << logs[0];
    EXPECT_EQ(logs[0], logs[1]);
}

TEST_F(GameAppTest, WithoutADisplayItRunsHeadless) {
    const AppRun run = Run({"--frames", "5", "--data-dir", DataDir()});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("[App] No display: running headless"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("[App] Headless run ended after 5 frames"), std::string::npos) << run.output;
}

TEST_F(GameAppTest, HeadlessWithoutFramesStopsAfterAMinuteOfGameTime) {
    const AppRun run = Run({"--headless", "--data-dir", DataDir()});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("[App] Headless run ended after 3600 frames (60.00 s of game time)"), std::string::npos)
        << run.output;
}

TEST_F(GameAppTest, CreatesAMissingDataFolderAndSavesPreferencesThere) {
    const fs::path nested = dir / "x" / "y" / "velora";
    const AppRun run = Run({"--headless", "--frames", "1", "--data-dir", nested.string()});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(fs::is_directory(nested));
    EXPECT_TRUE(fs::exists(nested / "prefs.json"));
}

TEST_F(GameAppTest, DataFolderDefaultsToTheXdgDataHome) {
    EnvChanges env = noDisplay;
    env["XDG_DATA_HOME"] = (dir / "xdg").string();
    const AppRun run = Run({"--headless", "--frames", "1"}, env);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(fs::exists(dir / "xdg" / "velora" / "prefs.json"));
}

// Whatever the mistake, a wrong command line exits with the usage status
// --help lists, never with the parser's own numbers.
TEST_F(GameAppTest, RefusesBadOptionsWithTheUsageStatus) {
    const std::vector<std::vector<std::string>> cases{
        {"--frames", "-2"}, {"--frames", "many"}, {"--frames", "abc"}, {"--bogus"},      {"--data-dir"},
        {"--ads", "fill="}, {"--mode", "Weird"},  {"--window", "0x0"},  {"--stage"}, {"--input-script", "/no/such"}};
    for (const auto& args : cases) {
        const AppRun run = Run(args);
        EXPECT_EQ(run.exitCode, 2) << args[0] << ": " << run.output;
        EXPECT_EQ(run.output.find("Headless run ended"), std::string::npos) << run.output;
    }
}

// An empty --data-dir is a mistake, not the real save folder.
TEST_F(GameAppTest, AnEmptyDataFolderIsRefusedAndTheDefaultOneIsLeftAlone) {
    EnvChanges env = noDisplay;
    env["XDG_DATA_HOME"] = (dir / "xdg").string();
    const AppRun run = Run({"--headless", "--frames", "1", "--data-dir", ""}, env);
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_NE(run.output.find("--data-dir: needs a folder, not an empty text"), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(dir / "xdg" / "velora"));
}

// Each mistake is told in words a player can act on, before any frame runs.
TEST_F(GameAppTest, CommandLineMistakesAreExplained) {
    const struct {
        std::vector<std::string> args;
        int exitCode;
        std::vector<std::string> said;
        bool beforeTheGame;
    } cases[] = {
        {{"--frames", "-5"}, 2, {"must be positive"}, true},
        {{"--frames", "0"}, 2, {"must be positive"}, true},
        {{"--mode", "Impossible"}, 2, {"unknown mode 'Impossible'", "Easy, Medium, Hard, Expert"}, true},
        {{"--headless", "--stage", "neon_drift"}, 2, {"needs input", "--auto", "--input-script"}, true},
        // A value left out: the next option is not taken for it.
        {{"--headless", "--stage", "--auto"}, 2, {"--stage: needs a stage id", "'--auto' is an option"}, true},
        {{"--headless", "--stage", "", "--auto"}, 2, {"--stage: needs a stage id, not an empty text"}, true},
        {{"--headless", "--log-file", "--auto"}, 2, {"--log-file: needs a file", "'--auto' is an option"}, true},
        // The conflict is named, not the input a stage run would need.
        {{"--import", "song.mp3", "--stage", "neon_drift"}, 2, {"--import adds a song and --stage plays one"}, true},
        {{"--validate", "--stage", "neon_drift"}, 2, {"--validate checks the stage list on its own"}, true},
        {{"--fallback-stage", "sunrise_run", "--stage", "neon_drift"}, 2, {"leave --fallback-stage out"}, true},
        {{"--headless", "--resources", "/no/such/folder"}, 1, {"No resources folder at '/no/such/folder'"}, true},
        // Options that would do nothing in the run asked for.
        {{"--headless", "--mode", "Hard"}, 2, {"--mode picks the track of a --stage run"}, true},
        {{"--headless", "--screenshot", "shot.png"}, 2, {"--screenshot", "--headless has none"}, true},
        {{"--screenshot", "shot.png"}, 2, {"--screenshot needs a window", "no display"}, true},
        {{"--headless", "--fps", "fast"}, 2, {"--fps: takes a whole number of frames a second, not 'fast'"}, true},
        {{"--headless", "--fps", "59.9"}, 2, {"not '59.9'"}, true},
        {{"--headless", "--fps", "0"}, 2, {"--fps: takes 10 to 1000 frames a second, not 0"}, true},
        {{"--headless", "--fps", "-30"}, 2, {"not -30"}, true},
        {{"--headless", "--fps", "100000"}, 2, {"not 100000"}, true},
        {{"--window", "big"}, 2, {"WIDTHxHEIGHT", "not 'big'"}, true},
        {{"--window", "0x640"}, 2, {"1 to 16384"}, true},
        {{"--window", "360x"}, 2, {"not '360x'"}, true},
        {{"--window", "360x640x2"}, 2, {"not '360x640x2'"}, true},
        {{"--headless", "--window", "360x640"}, 2, {"--window sizes the window", "--headless has none"}, true},
        // It can act on a run the menus start, so it runs, and says what it waits for.
        {{"--headless", "--auto", "--frames", "60"}, 0, {"--auto without --stage plays the runs the menus start"}, false},
        // Any case is a mode: the run gets as far as looking the stage up.
        {{"--headless", "--stage", "no_such_song", "--mode", "mEDIUM", "--auto"},
         2,
         {"stage not played: No stage with the id 'no_such_song'", "neon_drift", "sunrise_run"},
         false},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--data-dir", DataDir()});
        const AppRun run = Run(args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args[0] << ": " << run.output;
        for (const std::string& text : c.said) EXPECT_NE(run.output.find(text), std::string::npos) << text << " in:\n" << run.output;
        if (!c.beforeTheGame) continue;
        // Told at once, in a few lines: no frame of the game ran.
        EXPECT_EQ(run.output.find("Headless run ended"), std::string::npos) << run.output;
        EXPECT_LT(run.output.size(), 2000u) << run.output;
    }
}

// Installed as bin/game_app with share/velora/resources beside bin/, run
// from an unrelated folder: the game finds its content there.
TEST_F(GameAppTest, AnInstalledGameFindsItsResourcesBesideItsFolder) {
    fs::create_directories(dir / "bin");
    fs::create_directories(dir / "share" / "velora");
    fs::copy_file(GameApp(), dir / "bin" / "game_app");
    fs::create_directory_symlink(fs::path(GAME_RESOURCES_DIR), dir / "share" / "velora" / "resources");
    const fs::path output = dir / "installed.txt";
    // The start-up keeps its splash up a second; a first start then goes into the first song.
    const int code = Wait(Spawn({"--headless", "--frames", "240", "--data-dir", DataDir()}, noDisplay, output,
                                dir / "bin" / "game_app", "/"));
    const std::string text = ReadFile(output);
    EXPECT_EQ(code, 0) << text;
    EXPECT_NE(text.find("[App] Resources from " + (dir / "share" / "velora" / "resources").string()), std::string::npos)
        << text;
    EXPECT_NE(text.find("LoadData -> LoadGame"), std::string::npos) << text;
}

// A headless run never loads the window, GL and sound-device stack nor the
// network library: the dynamic loader's own report lists what it opened.
TEST_F(GameAppTest, AHeadlessRunLoadsNoWindowStackAndNoNetworkLibrary) {
    EnvChanges env = noDisplay;
    env["LD_DEBUG"] = "files";
    const AppRun run = Run({"--headless", "--frames", "1", "--data-dir", DataDir()}, env);
    ASSERT_EQ(run.exitCode, 0) << Tail(run.output);
    ASSERT_NE(run.output.find("file=libc.so"), std::string::npos) << Tail(run.output);
    for (const char* library : {"libSDL2", "libGL", "libEGL", "libX11", "libasound", "libcurl", "libgame_desktop"})
        EXPECT_EQ(run.output.find(library), std::string::npos) << library;
}

// A program without its desktop module beside it says so and plays headless.
TEST_F(GameAppTest, WithoutItsDesktopModuleAWindowedRunFallsBackToHeadless) {
    fs::create_directories(dir / "bin");
    fs::copy_file(GameApp(), dir / "bin" / "game_app");
    EnvChanges env = noDisplay;
    env["SDL_VIDEODRIVER"] = "offscreen";
    const fs::path output = dir / "alone.txt";
    const int code = Wait(Spawn({"--frames", "5", "--resources", GAME_RESOURCES_DIR, "--data-dir", DataDir()}, env,
                                output, dir / "bin" / "game_app"));
    const std::string text = ReadFile(output);
    EXPECT_EQ(code, 0) << text;
    EXPECT_NE(text.find("[App] Window failed: the desktop module cannot be opened"), std::string::npos) << text;
    EXPECT_NE(text.find("[App] Headless run ended after 5 frames"), std::string::npos) << text;
}

TEST_F(GameAppTest, ABadInputScriptStopsTheRunWithItsLine) {
    const fs::path script = dir / "bad.script";
    std::ofstream(script) << "0 touch began 0 10 10\n3 touch wobble 0 1 1\n";
    const AppRun run = Run({"--headless", "--data-dir", DataDir(), "--input-script", script.string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("[InputScript] line 2: unknown touch phase 'wobble'"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Headless run ended"), std::string::npos) << run.output;
}

// A picture that cannot be written stops the run before it starts, not
// after a whole song that then reads as a success.
TEST_F(GameAppTest, AnUnwritableScreenshotStopsTheRunAtOnce) {
    EnvChanges env = noDisplay;
    env["SDL_VIDEODRIVER"] = "offscreen";
    env["SDL_AUDIODRIVER"] = "dummy";
    env["ASAN_OPTIONS"] = "detect_leaks=0";
    for (const std::string& path : {std::string("/proc/x.png"), (dir / "missing" / "x.png").string()}) {
        const AppRun run = Run({"--frames", "5", "--data-dir", DataDir(), "--screenshot", path}, env);
        EXPECT_EQ(run.exitCode, 1) << path << ": " << run.output;
        EXPECT_NE(run.output.find("Cannot write the screenshot '" + path + "'"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("run ended"), std::string::npos) << run.output;
    }
    // The try leaves no file behind where the picture would go (here the
    // window then fails, as it does on a driver without GL 3.3).
    env["MESA_GL_VERSION_OVERRIDE"] = "3.0";
    const fs::path fine = dir / "fine.png";
    const AppRun failed = Run({"--frames", "5", "--data-dir", DataDir(), "--screenshot", fine.string()}, env);
    EXPECT_EQ(failed.exitCode, 2) << failed.output;
    EXPECT_FALSE(fs::exists(fine));
}

TEST_F(GameAppTest, AnUnwritableLogFileIsAnError) {
    const AppRun run = Run({"--headless", "--frames", "1", "--data-dir", DataDir(), "--log-file",
                            (dir / "missing" / "a.log").string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("Cannot write the log file"), std::string::npos) << run.output;
}

// A window needs either the X display the test runs under or the offscreen
// driver (EGL); neither is needed by the rest of the suite.
struct WindowCase {
    const char* name;
    EnvChanges env;
    bool needsDisplay;
};

class GameAppWindow : public GameAppTest, public ::testing::WithParamInterface<WindowCase> {
protected:
    void SetUp() override {
        GameAppTest::SetUp();
        if (GetParam().needsDisplay && !std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY";
    }

    EnvChanges Env() const {
        EnvChanges env = GetParam().env;
        // Leaks inside the GL driver are not ours to report.
        env["ASAN_OPTIONS"] = "detect_leaks=0";
        env["SDL_AUDIODRIVER"] = "dummy";
        return env;
    }

    void SkipIfNoWindow(const std::string& output) {
        if (output.find("[App] Window failed:") != std::string::npos)
            GTEST_SKIP() << "no GL context on this machine: " << output;
    }
};

TEST_P(GameAppWindow, OpensAWindowForSomeFrames) {
    const AppRun run = Run({"--frames", "30", "--data-dir", DataDir()}, Env());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    SkipIfNoWindow(run.output);
    // Portrait, at whatever size fits the display.
    std::smatch size;
    ASSERT_TRUE(std::regex_search(run.output, size, std::regex(R"(\[Desktop\] Window (\d+)x(\d+))"))) << run.output;
    EXPECT_GT(std::stoi(size[2]), std::stoi(size[1])) << size[0];
    EXPECT_NE(run.output.find("[App] Desktop run ended after 30 frames"), std::string::npos) << run.output;
}

TEST_P(GameAppWindow, ATerminationRequestClosesItCleanly) {
    const fs::path output = dir / "output.txt";
    Child child{Spawn({"--data-dir", DataDir()}, Env(), output)};
    // Waits for the window (or the fallback) before asking it to close.
    std::string text;
    for (int i = 0; i < 1200; ++i) {
        text = ReadFile(output);
        if (text.find("[Desktop] Window") != std::string::npos || text.find("[App] Window failed:") != std::string::npos)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    SkipIfNoWindow(text);
    ASSERT_NE(text.find("[Desktop] Window"), std::string::npos) << text;
    kill(child.pid, SIGTERM);
    EXPECT_EQ(child.Join(), 0);
    EXPECT_NE(ReadFile(output).find("[App] Desktop run ended after"), std::string::npos) << ReadFile(output);
}

INSTANTIATE_TEST_SUITE_P(Drivers, GameAppWindow,
                         ::testing::Values(WindowCase{"Offscreen",
                                                      {{"SDL_VIDEODRIVER", "offscreen"},
                                                       {"DISPLAY", std::nullopt},
                                                       {"WAYLAND_DISPLAY", std::nullopt}},
                                                      false},
                                           WindowCase{"X11", {{"SDL_VIDEODRIVER", "x11"}}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The window is opened on a helper thread while the start goes on; when it
// cannot be, the run still says why and plays headless.
struct WindowFailure {
    const char* name;
    EnvChanges env;
    const char* why;
};

class GameAppWindowFailure : public GameAppTest, public ::testing::WithParamInterface<WindowFailure> {};

TEST_P(GameAppWindowFailure, SaysWhyAndPlaysHeadless) {
    EnvChanges env = noDisplay;
    for (const auto& [name, value] : GetParam().env) env[name] = value;
    env["SDL_AUDIODRIVER"] = "dummy";
    env["ASAN_OPTIONS"] = "detect_leaks=0";
    const AppRun run = Run({"--frames", "5", "--data-dir", DataDir()}, env);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find(std::string("[App] Window failed: ") + GetParam().why), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("[App] Headless run ended after 5 frames"), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(
    Causes, GameAppWindowFailure,
    ::testing::Values(WindowFailure{"NoServerAtTheDisplay", {{"DISPLAY", ":12345"}}, "the display cannot be reached"},
                      // The driver offers no more than GL 3.0.
                      WindowFailure{"NoCoreContext",
                                    {{"SDL_VIDEODRIVER", "offscreen"}, {"MESA_GL_VERSION_OVERRIDE", "3.0"}},
                                    "cannot create a GL 3.3 core context"}),
    [](const auto& info) { return std::string(info.param.name); });

// The start stops on a data folder it cannot use while its window is still
// being opened: it waits for the opening and closes the window cleanly.
TEST_F(GameAppTest, AWindowedStartOnAnUnusableDataFolderStopsCleanly) {
    const std::string folder = "/sys";
    if (access(folder.c_str(), W_OK) == 0 && std::ofstream(folder + "/probe").good())
        GTEST_SKIP() << folder << " takes files here";
    EnvChanges env = noDisplay;
    env["SDL_VIDEODRIVER"] = "offscreen";
    env["SDL_AUDIODRIVER"] = "dummy";
    env["ASAN_OPTIONS"] = "detect_leaks=0";
    const AppRun run = Run({"--frames", "5", "--data-dir", folder}, env);
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("Cannot start: the data folder '/sys' cannot be written"), std::string::npos)
        << run.output;
}

// A window's run builds its scene while the window opens: when the context
// then fails, the stage plays out as a headless run of it does.
TEST_F(GameAppTest, AStageWhoseWindowFailsLateEndsAsTheHeadlessRun) {
    const std::vector<std::string> stage{"--stage", "sunrise_run", "--auto", "--data-dir"};
    std::vector<std::string> windowed = stage;
    windowed.push_back((dir / "windowed").string());
    std::vector<std::string> headless = stage;
    headless.push_back((dir / "headless").string());
    headless.push_back("--headless");
    EnvChanges env = noDisplay;
    env["SDL_VIDEODRIVER"] = "offscreen";
    env["MESA_GL_VERSION_OVERRIDE"] = "3.0";
    env["SDL_AUDIODRIVER"] = "dummy";
    env["ASAN_OPTIONS"] = "detect_leaks=0";
    const AppRun fellBack = Run(windowed, env);
    const AppRun plain = Run(headless);
    ASSERT_NE(fellBack.output.find("[App] Window failed: cannot create a GL 3.3 core context"), std::string::npos)
        << fellBack.output;
    EXPECT_EQ(fellBack.exitCode, plain.exitCode) << fellBack.output;
    EXPECT_EQ(LastLine(plain.output).rfind("result state=Complete", 0), 0u) << plain.output;
    EXPECT_EQ(LastLine(fellBack.output), LastLine(plain.output));
}

}  // namespace
