// The --validate run: every track of the stage list loaded as a play would.
#include "tests/app/AppProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>
#include <string>

namespace {

using namespace app_process;

class ValidateRunTest : public GameAppTest {
protected:
    // The packaged resources with the stage list changed by edit.
    fs::path ResourcesWith(const std::function<void(nlohmann::json&)>& edit) {
        const fs::path resources = dir / "resources";
        fs::create_directories(resources / "tuning");
        for (const auto& entry : fs::directory_iterator(GAME_RESOURCES_DIR))
            if (entry.path().filename() != "tuning") fs::create_directory_symlink(entry.path(), resources / entry.path().filename());
        const fs::path tuning = fs::path(GAME_RESOURCES_DIR) / "tuning";
        fs::copy_file(tuning / "gameplay.json", resources / "tuning" / "gameplay.json");
        nlohmann::json list = nlohmann::json::parse(ReadFile(tuning / "stage_datas.json"));
        edit(list);
        std::ofstream(resources / "tuning" / "stage_datas.json") << list.dump();
        return resources;
    }
};

TEST_F(ValidateRunTest, EveryBuiltInTrackPasses) {
    const AppRun run = Run({"--headless", "--validate", "--data-dir", DataDir()});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(LastLine(run.output), "validated 20 tracks") << run.output;
}

TEST_F(ValidateRunTest, StopsAtTheBrokenTrackWithItsMessage) {
    const fs::path resources = ResourcesWith([](nlohmann::json& list) {
        list["gameData"]["stages"][1]["trackDatas"][0]["urlMp3"] = "no_such_song";
    });
    const AppRun run =
        Run({"--headless", "--validate", "--data-dir", DataDir(), "--resources", resources.string()});
    EXPECT_EQ(run.exitCode, 1) << run.output;
    const std::string last = LastLine(run.output);
    EXPECT_EQ(last.rfind("validation failed: Checking MP3 neon_drift Easy: MP3 ", 0), 0u) << last;
    // The first stage passed before it; nothing after it was checked.
    EXPECT_NE(run.output.find("Passed sunrise_run_Expert"), std::string::npos);
    EXPECT_EQ(run.output.find("Passed neon_drift"), std::string::npos);
}

TEST_F(ValidateRunTest, CannotRunWithAStage) {
    const AppRun run =
        Run({"--headless", "--validate", "--stage", "sunrise_run", "--auto", "--data-dir", DataDir()});
    EXPECT_EQ(run.exitCode, 2) << run.output;
}

}  // namespace
