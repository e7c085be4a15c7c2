// The device language given on the command line is the one a first start
// follows, with a window as without one: the choice is remembered.
#include "AppProcess.h"

using namespace app_process;

namespace {

using SystemLanguageRunTest = GameAppTest;

// Gives the language a finished run left in its data folder. The parse is told not to throw, so an
// empty or broken file becomes a value that is no object; that, like a missing key, gives an empty
// string, and the caller's comparison fails with the run's output.
std::string Remembered(const fs::path& dataDir) {
    const nlohmann::json stored = nlohmann::json::parse(ReadFile(dataDir / "prefs.json"), nullptr, false);
    if (!stored.is_object() || !stored.contains("entries") || !stored["entries"].contains("localize")) return {};
    return stored["entries"]["localize"].value("value", "");
}

TEST_F(SystemLanguageRunTest, AFirstStartFollowsTheLanguageGivenWithAndWithoutAWindow) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        EnvChanges env;
    };
    const fs::path picture = dir / "first.png";
    const std::vector<Case> cases{
        {"headless", {"--headless", "--frames", "10"}, noDisplay},
        {"window", {"--frames", "10", "--window", "360x640", "--screenshot", picture.string()},
         {{"SDL_VIDEODRIVER", "offscreen"}, {"SDL_AUDIODRIVER", "dummy"}, {"ASAN_OPTIONS", "detect_leaks=0"}}},
    };
    for (const Case& c : cases) {
        // One data folder per case keeps each run a first start; a shared one would hand the
        // second run the first one's choice.
        const fs::path data = dir / c.name;
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--data-dir", data.string(), "--system-language", "ja"});
        const AppRun run = Run(args, c.env);
        // The skip leaves the whole test, so the headless case stands first and is already
        // checked.
        if (run.output.find("Window failed") != std::string::npos) GTEST_SKIP() << "no window here: " << run.output;
        EXPECT_EQ(run.exitCode, 0) << c.name << ": " << run.output;
        EXPECT_EQ(Remembered(data), "ja-JP") << c.name << ": " << run.output;
    }
}

}  // namespace
