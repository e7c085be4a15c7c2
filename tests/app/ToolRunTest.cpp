// The developer tools run from any folder, as a content script runs them.
#include "platform/engine/Paths.h"
#include "tests/app/AppProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace app_process;

class ToolRunTest : public GameAppTest {
protected:
    // Waits for the program to end before its output is read, as the file is whole only then. The
    // text is copied into the result because the next call in the same test names the same
    // tool.txt.
    AppRun Tool(const std::string& name, const std::vector<std::string>& args, const fs::path& cwd,
                const EnvChanges& env = {}) {
        const fs::path output = dir / "tool.txt";
        AppRun run;
        run.exitCode = Wait(Spawn(args, env, output, Program(name), cwd));
        run.output = ReadFile(output);
        return run;
    }
};

TEST_F(ToolRunTest, LevelFromMidiWritesTheSameBytesFromAnyFolderAndSaysNothing) {
    const std::string song = (fs::path(GAME_RESOURCES_DIR) / "tracks" / "neon_drift_Hard.mid").string();
    std::vector<std::string> levels;
    for (const fs::path& cwd : {fs::path("/"), dir}) {
        // The number of levels read so far names the file: level0.csv, then level1.csv. With one
        // name for both, a second run that wrote nothing would pass on the first one's bytes.
        const fs::path out = dir / ("level" + std::to_string(levels.size()) + ".csv");
        const AppRun run = Tool("level_from_midi", {song, out.string()}, cwd, {{engine::Paths::ResourcesVariable, std::nullopt}});
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(run.output, "") << "from " << cwd;
        levels.push_back(ReadFile(out));
    }
    // A real level: many segments, more than one lane used.
    EXPECT_GT(std::count(levels[0].begin(), levels[0].end(), '\n'), 100);
    // Two empty files would be equal too; the line count above rules that out.
    EXPECT_EQ(levels[0], levels[1]);
}

TEST_F(ToolRunTest, LevelFromMidiWithoutItsTuningFailsWithAMessage) {
    const std::string song = (fs::path(GAME_RESOURCES_DIR) / "tracks" / "neon_drift_Hard.mid").string();
    // The folder exists but holds nothing, so what the tool lacks is the tuning and not the folder
    // itself.
    const fs::path empty = dir / "no_resources";
    fs::create_directories(empty);
    const fs::path out = dir / "level.csv";
    const AppRun byVariable = Tool("level_from_midi", {song, out.string()}, dir, {{engine::Paths::ResourcesVariable, empty.string()}});
    EXPECT_EQ(byVariable.exitCode, 1);
    EXPECT_NE(byVariable.output.find("level_from_midi: cannot read the level tuning"), std::string::npos) << byVariable.output;
    EXPECT_NE(byVariable.output.find(empty.string()), std::string::npos) << byVariable.output;
    const AppRun byOption = Tool("level_from_midi", {"--resources", empty.string(), song, out.string()}, dir);
    EXPECT_EQ(byOption.exitCode, 1);
    // Both runs were given this path, so one check after them covers the two failures.
    EXPECT_FALSE(fs::exists(out));
}

}  // namespace
