// A run without a window that was told what to play then plays it: the
// program's --fallback-stage, and scripts/play, which uses it, when the
// display is set but cannot be reached.
#include "tests/app/AppProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace app_process;

struct NoWindow {
    const char* name;
    EnvChanges env;
    std::vector<std::string> args;
};

// Entries of the second map replace those of the first, as ":12345" does for DISPLAY below. The
// audio driver and the leak setting are written last, so no case can change them.
EnvChanges With(EnvChanges env, const EnvChanges& more) {
    for (const auto& [name, value] : more) env[name] = value;
    env["SDL_AUDIODRIVER"] = "dummy";
    env["ASAN_OPTIONS"] = "detect_leaks=0";
    return env;
}

// The order matters: the scripts/play test takes the first two by index. The third differs only by
// an argument, which that test has no way to pass on.
const std::vector<NoWindow> noWindowCases{
    {"AnUnreachableDisplay", With(noDisplay, {{"DISPLAY", ":12345"}}), {}},
    {"NoDisplay", With(noDisplay, {}), {}},
    {"Headless", With(noDisplay, {}), {"--headless"}},
};

class FallbackRunTest : public GameAppTest {
protected:
    // The line of the run scripts/play makes without a display.
    std::string HeadlessResult() {
        const AppRun run = Run({"--headless", "--stage", "sunrise_run", "--mode", "Easy", "--auto", "--data-dir",
                                (dir / "plain").string()});
        // An ASSERT would not compile in a function that returns a value, so a failed run is noted
        // here and its last line still returned.
        EXPECT_EQ(run.exitCode, 0) << Tail(run.output);
        return LastLine(run.output);
    }

    // scripts/play in a copy of the tree whose set-up and build do nothing,
    // playing the program built beside this test.
    AppRun PlayScript(EnvChanges env) {
        const fs::path tree = dir / "tree";
        fs::create_directories(tree / "scripts");
        // One test calls this twice with the same tree, so the second copy has to be allowed to
        // replace the first.
        fs::copy_file(fs::path(GAME_RESOURCES_DIR).parent_path() / "scripts" / "play", tree / "scripts" / "play",
                      fs::copy_options::overwrite_existing);
        for (const char* stub : {"setup", "build"}) {
            std::ofstream(tree / "scripts" / stub) << "#!/bin/sh\nexit 0\n";
            fs::permissions(tree / "scripts" / stub, fs::perms::owner_all, fs::perm_options::add);
        }
        // Set after the case's own changes, so these two hold for every case.
        env["BUILD_DIR"] = GameApp().parent_path().string();
        env["XDG_DATA_HOME"] = (dir / "xdg").string();
        const fs::path output = dir / "play.txt";
        AppRun run;
        run.exitCode = Wait(Spawn({}, env, output, tree / "scripts" / "play"));
        run.output = ReadFile(output);
        return run;
    }
};

TEST_F(FallbackRunTest, WithoutAWindowTheFallbackStagePlaysToItsResult) {
    const std::string result = HeadlessResult();
    // The reference has to be a completed run, or the cases could agree with it on a failure.
    ASSERT_EQ(result.rfind("result state=Complete", 0), 0u) << result;
    for (const NoWindow& c : noWindowCases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = c.args;
        // A data folder named after the case gives each a fresh start, with no save from the one
        // before.
        args.insert(args.end(), {"--fallback-stage", "sunrise_run", "--data-dir", (dir / c.name).string()});
        const AppRun run = Run(args, c.env);
        EXPECT_EQ(run.exitCode, 0) << Tail(run.output);
        EXPECT_NE(run.output.find("[App] No window: the game plays 'sunrise_run' by itself"), std::string::npos)
            << Tail(run.output);
        // The fallback was given neither --mode Easy nor --auto, yet has to end on the same line
        // as the run that was.
        EXPECT_EQ(LastLine(run.output), result) << Tail(run.output);
    }
}

TEST_F(FallbackRunTest, PlayWithoutAWorkingDisplayPlaysTheFirstSongHeadless) {
    const std::string result = HeadlessResult();
    for (const NoWindow& c : {noWindowCases[0], noWindowCases[1]}) {
        SCOPED_TRACE(c.name);
        // Without this the second case would start on the first one's save, and its prefs.json
        // would already be there for the last check.
        fs::remove_all(dir / "xdg");
        const AppRun run = PlayScript(c.env);
        EXPECT_EQ(run.exitCode, 0) << Tail(run.output);
        EXPECT_EQ(LastLine(run.output), result) << Tail(run.output);
        EXPECT_TRUE(fs::exists(dir / "xdg" / "velora" / "prefs.json"));
    }
}

}  // namespace
