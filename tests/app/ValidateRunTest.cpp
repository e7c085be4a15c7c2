// The --validate run: every track of the stage list loaded as a play would,
// its song checked to last to its notes.
#include "tests/app/AppProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>
#include <map>
#include <string>

namespace {

using namespace app_process;

class ValidateRunTest : public GameAppTest {
protected:
    // The packaged resources with the stage list changed by edit and the
    // packaged files of `replaced` (paths under the resources) in place of theirs.
    fs::path ResourcesWith(const std::function<void(nlohmann::json&)>& edit,
                           const std::map<fs::path, std::string>& replaced = {}) {
        const fs::path resources = dir / "resources";
        fs::create_directories(resources / "tuning");
        const auto holdsReplaced = [&replaced](const fs::path& folder) {
            for (const auto& [path, bytes] : replaced)
                if (path.parent_path() == folder) return true;
            return false;
        };
        for (const auto& entry : fs::directory_iterator(GAME_RESOURCES_DIR)) {
            const fs::path name = entry.path().filename();
            if (name == "tuning") continue;
            if (!holdsReplaced(name)) {
                fs::create_directory_symlink(entry.path(), resources / name);
                continue;
            }
            fs::create_directories(resources / name);
            for (const auto& file : fs::directory_iterator(entry.path()))
                if (!replaced.contains(name / file.path().filename()))
                    fs::create_symlink(file.path(), resources / name / file.path().filename());
        }
        for (const auto& [path, bytes] : replaced) std::ofstream(resources / path, std::ios::binary) << bytes;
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

// The first 20 KB of a packaged song whose length header states its frames
// alone (no byte count to show the cut): the clip claims the whole length,
// but only a second of music is heard.
std::string CutUnderAWholeLengthHeader(const fs::path& song) {
    std::string bytes = ReadFile(song).substr(0, 20000);
    const std::size_t tag = bytes.find("Info");
    if (tag == std::string::npos || tag > 256) return {};
    bytes[tag + 7] = static_cast<char>(bytes[tag + 7] & ~0x02);
    return bytes;
}

TEST_F(ValidateRunTest, APackagedSongCutShortFailsAndIsNotPlayed) {
    const fs::path song = fs::path("tracks") / "sunrise_run_Easy.mp3";
    const std::string cut = CutUnderAWholeLengthHeader(fs::path(GAME_RESOURCES_DIR) / song);
    ASSERT_FALSE(cut.empty()) << "the packaged song has no length header";
    const fs::path resources = ResourcesWith([](nlohmann::json&) {}, {{song, cut}});
    const std::string tooShort = "The song sunrise_run_Easy is cut short: it lasts 1.";

    const AppRun validated =
        Run({"--headless", "--validate", "--data-dir", DataDir(), "--resources", resources.string()});
    EXPECT_EQ(validated.exitCode, 1) << validated.output;
    EXPECT_EQ(LastLine(validated.output).rfind("validation failed: Checking MP3 sunrise_run Easy: " + tooShort, 0), 0u)
        << LastLine(validated.output);

    // A play refuses it as it refuses a download cut short: said in the log and to the player.
    const AppRun played = Run({"--headless", "--stage", "sunrise_run", "--mode", "Easy", "--auto", "--data-dir",
                               DataDir(), "--resources", resources.string()});
    EXPECT_EQ(played.exitCode, 2) << Tail(played.output);
    EXPECT_EQ(LastLine(played.output).rfind("stage not played: " + tooShort, 0), 0u) << LastLine(played.output);
    const std::string logged = "error: [SongLength] The song " + (resources / song).string() + " lasts 1.";
    EXPECT_NE(played.output.find(logged), std::string::npos) << Tail(played.output);
    EXPECT_NE(played.output.find("[PopupMes] Error #-1: " + tooShort), std::string::npos) << Tail(played.output);
}

TEST_F(ValidateRunTest, CannotRunWithAStage) {
    const AppRun run =
        Run({"--headless", "--validate", "--stage", "sunrise_run", "--auto", "--data-dir", DataDir()});
    EXPECT_EQ(run.exitCode, 2) << run.output;
}

}  // namespace
