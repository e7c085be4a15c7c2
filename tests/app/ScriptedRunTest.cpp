// Runs driven by an input script through the interface by name, runs that
// stop before their end, and how each says so on its last line.
#include "tests/app/AppProcess.h"
#include "tests/app/FullDisk.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace app_process;

// Pause, resume, pause again and go back to the song list, by name.
constexpr const char* pauseResumeBack =
    "wait Pause\n"
    "+20 tap Pause\n"
    "wait Resume\n"
    "+20 tap Resume\n"
    "wait Pause\n"
    "+20 tap Pause\n"
    "wait Back\n"
    "tap Back\n"
    "wait Cancel   # the box's Ok\n"
    "tap Cancel\n";

class ScriptedRunTest : public GameAppTest {
protected:
    fs::path Script(const std::string& text) {
        const fs::path path = dir / "session.script";
        std::ofstream(path) << text;
        return path;
    }

    // A profile whose settings show the pause and back buttons in play.
    void ProfileWithPauseButtons() {
        ASSERT_EQ(Run({"--headless", "--frames", "60", "--data-dir", DataDir()}).exitCode, 0);
        const fs::path save = fs::path(DataDir()) / "GameData.gd";
        std::string text = ReadFile(save);
        const std::string off = "\"showPauseInGame\": 0";
        const auto at = text.find(off);
        ASSERT_NE(at, std::string::npos) << text;
        text.replace(at, off.size(), "\"showPauseInGame\": 1");
        std::ofstream(save, std::ios::trunc) << text;
    }

    // Waits for a line in a running child's output.
    static bool Await(const std::function<std::string()>& output, const std::string& line) {
        for (int i = 0; i < 2400; ++i) {
            if (output().find(line) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return false;
    }
};

TEST_F(ScriptedRunTest, AScriptDrivesTheOverlayThroughPauseResumeAndBackByName) {
    ProfileWithPauseButtons();
    const AppRun run = Run({"--headless", "--data-dir", DataDir(), "--stage", "sunrise_run", "--auto", "--dump-ui",
                            "--input-script", Script(pauseResumeBack).string()});
    EXPECT_EQ(run.exitCode, 0) << Tail(run.output);
    EXPECT_EQ(LastLine(run.output), "run left: the player went back to the song list from Pause") << Tail(run.output);
    EXPECT_TRUE(InOrder(run.output, {"[InputScript] line 1: Pause is shown", "Play -> Pause",
                                     "[InputScript] line 3: Resume is shown", "Pause -> Play",
                                     "[InputScript] line 5: Pause is shown", "Play -> Pause",
                                     "[InputScript] line 7: Back is shown", "[PopupMes] BACK!?",
                                     "[InputScript] line 9: Cancel is shown", "Pause -> Idle"}))
        << Tail(run.output);
    // The tree the script was written from: each name it used, taking a tap.
    // At whatever depth the screen puts them.
    for (const std::string name : {"Pause", "Resume", "Back"}) {
        const std::regex line("\\[UiDump\\] +" + name + " \\[[^\\n]*\\] tap");
        EXPECT_TRUE(std::regex_search(run.output, line)) << name;
    }
    EXPECT_NE(run.output.find("Cancel ["), std::string::npos);
    EXPECT_NE(run.output.find("\"CONTINUE\""), std::string::npos) << "shown texts are in the tree";
}

// A player's session without --stage: the main screen's list, a row's play,
// the whole song played by the game, and the list again.
TEST_F(ScriptedRunTest, ASessionPlaysARowFromTheListAndComesBackToIt) {
    ASSERT_EQ(Run({"--headless", "--frames", "10", "--data-dir", DataDir()}).exitCode, 0) << "the first start";
    const AppRun run = Run({"--headless", "--auto", "--frames", "12000", "--data-dir", DataDir(), "--input-script",
                            Script("wait DailyClose   # the day's reward greets a new player\ntap DailyClose\n"
                                   "+30 wait Play_sunrise_run\ntap Play_sunrise_run\n+600 wait Back\ntap Back\n"
                                   "wait Play_sunrise_run\n").string()});
    EXPECT_EQ(run.exitCode, 0) << Tail(run.output);
    EXPECT_TRUE(InOrder(run.output, {"LoadData -> Idle", "[InputScript] line 3: Play_sunrise_run is shown",
                                     "Idle -> LoadGame", "Ready -> Play", "WaitComplete -> Complete",
                                     "Complete -> Idle", "[InputScript] line 7: Play_sunrise_run is shown"}))
        << Tail(run.output);
}

TEST_F(ScriptedRunTest, AScriptThatCannotGetThroughFailsNamingTheElement) {
    const struct {
        const char* script;
        const char* lastLine;
        const char* ranFrames;
    } cases[] = {
        {"wait Settings\n",
         "input script stopped: line 1: wait Settings: still waiting when the run ended at frame 300",
         "ended after 300 frames"},
        {"+10 tap Settings\n",
         "input script stopped: line 1: tap Settings: no active, interactable element named 'Settings' is shown",
         "ended after 11 frames"},
    };
    for (const auto& c : cases) {
        const AppRun run =
            Run({"--headless", "--frames", "300", "--data-dir", DataDir(), "--input-script", Script(c.script).string()});
        EXPECT_EQ(run.exitCode, 3) << run.output;
        EXPECT_EQ(LastLine(run.output), c.lastLine) << Tail(run.output);
        EXPECT_NE(run.output.find(c.ranFrames), std::string::npos) << Tail(run.output);
    }
}

// The audio delay moved by name in the settings is the one the next start plays with.
TEST_F(ScriptedRunTest, TheLatencySetInTheSettingsIsReadAtTheNextStart) {
    FirstStart();
    const AppRun set = Run({"--headless", "--frames", "900", "--data-dir", DataDir(), "--input-script",
                            Script("wait Setting\ntap Setting\nwait LatencyMore\ntap LatencyMore\n"
                                   "tap LatencyMore\ntap SettingClose\n").string()});
    EXPECT_EQ(set.exitCode, 0) << Tail(set.output);
    EXPECT_TRUE(InOrder(set.output, {"[MusicManager] latency 0.0000 s, the output latency of null audio device",
                                     "[InputScript] line 3: LatencyMore is shown"}))
        << Tail(set.output);
    const AppRun next = Run({"--headless", "--frames", "10", "--data-dir", DataDir()});
    EXPECT_NE(next.output.find("[MusicManager] latency 0.0100 s, as stored"), std::string::npos) << Tail(next.output);
}

// Sent to the background in the middle of a run, the game pauses it; coming
// back leaves it paused, and it goes on to its end once the player resumes.
TEST_F(ScriptedRunTest, TheBackgroundPausesARunUntilThePlayerResumesIt) {
    ProfileWithPauseButtons();
    const AppRun run = Run({"--headless", "--data-dir", DataDir(), "--stage", "sunrise_run", "--auto",
                            "--input-script",
                            Script("wait Pause\n+30 app background\n+60 app return\n+60 wait Resume\ntap Resume\n")
                                .string()});
    EXPECT_EQ(run.exitCode, 0) << Tail(run.output);
    EXPECT_TRUE(InOrder(run.output, {"[InputScript] line 1: Pause is shown", "Play -> Pause",
                                     "[InputScript] line 4: Resume is shown", "Pause -> Play",
                                     "WaitComplete -> Complete"}))
        << Tail(run.output);
    EXPECT_EQ(LastLine(run.output).rfind("result state=Complete", 0), 0u) << Tail(run.output);
}

TEST_F(ScriptedRunTest, AStageRunCutByTheFrameCapSaysItIsUnfinished) {
    const AppRun run =
        Run({"--headless", "--data-dir", DataDir(), "--stage", "neon_drift", "--auto", "--frames", "600"});
    EXPECT_EQ(run.exitCode, 3) << Tail(run.output);
    EXPECT_EQ(LastLine(run.output), "run unfinished: the frame cap of 600 frames ended it in state Play")
        << Tail(run.output);
}

// Stopped by the system, a headless game saves and closes as after any other
// quit; a stage run stopped so (held paused, as a headless song would end
// before the signal) says it did not finish.
TEST_F(ScriptedRunTest, AQuitSignalSavesAndClosesAHeadlessRun) {
    for (const auto& [signal, name] : {std::pair{SIGTERM, "SIGTERM"}, std::pair{SIGINT, "SIGINT"}}) {
        for (const bool stage : {false, true}) {
            SCOPED_TRACE(std::string(name) + (stage ? " in a stage run" : " on the first screen"));
            fs::remove_all(DataDir());
            std::vector<std::string> args{"--headless", "--frames", "100000000", "--data-dir", DataDir()};
            if (stage) {
                ProfileWithPauseButtons();
                args.insert(args.end(), {"--stage", "neon_drift", "--auto", "--input-script",
                                         Script("wait Pause\ntap Pause\nwait Resume\n").string()});
            }
            const fs::path output = dir / (std::string(name) + (stage ? "_stage.txt" : "_list.txt"));
            Child child{Spawn(args, noDisplay, output)};
            // Whichever first screen the start-up opens.
            const std::string ready = stage ? "[InputScript] line 3: Resume is shown" : "LoadData -> ";
            ASSERT_TRUE(Await([&] { return ReadFile(output); }, ready)) << ReadFile(output);
            kill(child.pid, signal);
            const int code = child.Join();
            const std::string text = ReadFile(output);
            EXPECT_TRUE(InOrder(text, {std::string("[Headless] ") + name + ": quitting", "[SaveData] Done"})) << Tail(text);
            if (stage) {
                EXPECT_EQ(code, 3);
                EXPECT_EQ(LastLine(text), std::string("run unfinished: stopped by ") + name + " in state Pause");
            } else {
                EXPECT_EQ(code, 0) << Tail(text);
            }
        }
    }
}

TEST_F(ScriptedRunTest, AFailedFinalSaveIsTheLastLineAndAFailure) {
    for (const bool stage : {false, true}) {
        SCOPED_TRACE(stage ? "a stage run" : "the song list");
        fs::remove_all(DataDir());
        std::vector<std::string> args{"--headless", "--frames", "900", "--data-dir", DataDir()};
        if (stage) args.insert(args.end(), {"--stage", "neon_drift", "--auto"});
        FullDiskChild child(args, noDisplay);
        const int code = child.Join();
        const std::string text = child.Output();
        EXPECT_EQ(code, 4) << Tail(text);
        EXPECT_NE(text.find("Save FAILED"), std::string::npos) << Tail(text);
        EXPECT_EQ(LastLine(text).rfind("save failed: the save was not written: cannot write " + DataDir(), 0), 0u)
            << Tail(text);
        EXPECT_NE(LastLine(text).find("File too large (data folder " + DataDir() + ")"), std::string::npos)
            << LastLine(text);
        // The stage's own line comes before it.
        if (stage) {
            EXPECT_NE(text.find("\nrun unfinished: the frame cap of 900 frames"), std::string::npos) << Tail(text);
        }
    }
}

// A window through the offscreen driver, so the suite needs no display.
const EnvChanges offscreenWindow{{"SDL_VIDEODRIVER", "offscreen"}, {"DISPLAY", std::nullopt},
                                 {"WAYLAND_DISPLAY", std::nullopt}, {"SDL_AUDIODRIVER", "dummy"},
                                 {"ASAN_OPTIONS", "detect_leaks=0"}, {"MESA_SHADER_CACHE_DISABLE", "true"}};

bool NoWindow(const std::string& output) { return output.find("[App] Window failed:") != std::string::npos; }

// The same script plays a window as it plays a headless run, watchably.
TEST_F(ScriptedRunTest, AScriptDrivesAWindowAsItDrivesAHeadlessRun) {
    ProfileWithPauseButtons();
    const AppRun run = Run({"--data-dir", DataDir(), "--stage", "sunrise_run", "--auto", "--input-script",
                            Script(pauseResumeBack).string()},
                           offscreenWindow);
    if (NoWindow(run.output)) GTEST_SKIP() << "no GL context here: " << Tail(run.output);
    EXPECT_NE(run.output.find("[Desktop] Window"), std::string::npos) << Tail(run.output);
    EXPECT_EQ(run.exitCode, 0) << Tail(run.output);
    EXPECT_EQ(LastLine(run.output), "run left: the player went back to the song list from Pause") << Tail(run.output);
}

// Closing the window when the save cannot be written: the window stays and
// the message box says so; the player closes anyway, and the run says so.
TEST_F(ScriptedRunTest, AWindowWhoseSaveFailsTellsThePlayerBeforeItCloses) {
    const fs::path script = Script(
        "wait Confirm   # the save's error\n"
        "tap Confirm\n"
        "wait Cancel    # Close, beside Retry\n"
        "tap Cancel\n");
    FullDiskChild child({"--data-dir", DataDir(), "--input-script", script.string()}, offscreenWindow);
    // Closed once the first screen is up: the screen switch on the way there
    // hides any box that may be dismissed, the save's error among them.
    ASSERT_TRUE(Await([&] { return child.Output(); }, "Init -> Ready") || NoWindow(child.Output()))
        << Tail(child.Output());
    if (NoWindow(child.Output())) GTEST_SKIP() << "no GL context here";
    kill(child.pid, SIGTERM);
    const int code = child.Join();
    const std::string text = child.Output();
    EXPECT_EQ(code, 4) << Tail(text);
    EXPECT_TRUE(InOrder(text, {"[Desktop] SIGTERM: closing", "Save FAILED before closing",
                               "[PopupMes] Not saved: Your progress could not be saved in " + DataDir(),
                               "[InputScript] line 3: Cancel is shown", "[App] Desktop run ended"}))
        << Tail(text);
    EXPECT_EQ(LastLine(text).rfind("save failed: the save was not written", 0), 0u) << Tail(text);
}

}  // namespace
