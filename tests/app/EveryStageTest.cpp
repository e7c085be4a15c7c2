// Every built-in stage and mode played whole by the program, headless: the
// automatic player takes every note perfectly, and a player who never
// steers loses early, so no mode can be finished by just holding on.
#include "tests/app/AppProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

namespace {

using namespace app_process;

struct Track {
    std::string stage;
    std::string mode;
};

// How the test lists name a track.
void PrintTo(const Track& track, std::ostream* out) { *out << track.stage << " " << track.mode; }

// Every track of the built-in catalogue, in its order.
std::vector<Track> BuiltInTracks() {
    std::vector<Track> tracks;
    const auto catalogue =
        nlohmann::json::parse(ReadFile(fs::path(GAME_RESOURCES_DIR) / "tuning" / "stage_datas.json"), nullptr, false);
    if (catalogue.is_discarded()) return tracks;
    for (const auto& stage : catalogue["gameData"]["stages"]) {
        for (const auto& track : stage["trackDatas"])
            tracks.push_back({stage["id"].get<std::string>(), track["name"].get<std::string>()});
    }
    return tracks;
}

struct Result {
    std::string state;
    int perfect = -1;
    int notes = -1;
};

std::optional<Result> ResultOf(const std::string& output) {
    static const std::regex pattern(R"(result state=(\w+) score=\d+ stars=\d+ perfect=(\d+) notes=(\d+) accuracy=\d+\n*$)");
    std::smatch m;
    if (!std::regex_search(output, m, pattern)) return std::nullopt;
    return Result{m[1], std::stoi(m[2]), std::stoi(m[3])};
}

// Taps in the middle of the screen until well after the level is ready
// (loading takes real time, so its frame varies), then a press held for
// good. The finger never moves. Holding matters on the first stage, whose
// tutorial pauses the run on each release early in the song.
std::string NeverSteering() {
    std::string text;
    constexpr int tapsUntil = 3000;
    for (int frame = 1; frame < tapsUntil; frame += 20) {
        text += std::to_string(frame) + " touch Began 0 540 960\n";
        text += std::to_string(frame + 1) + " touch Ended 0 540 960\n";
    }
    // Held on the touch panel below the paused screen's resume button: a
    // press on a button resumes nothing until it is released.
    text += std::to_string(tapsUntil + 1) + " touch Began 0 540 400\n";
    return text;
}

class EveryStageTest : public GameAppTest, public ::testing::WithParamInterface<Track> {
protected:
    AppRun Play(std::vector<std::string> args) {
        args.insert(args.begin(), {"--headless", "--data-dir", DataDir(), "--stage", GetParam().stage, "--mode",
                                   GetParam().mode});
        return Run(args);
    }
};

TEST_P(EveryStageTest, TheAutomaticPlayerCompletesItWithEveryNotePerfect) {
    const AppRun run = Play({"--auto"});
    const auto result = ResultOf(run.output);
    ASSERT_TRUE(result) << Tail(run.output);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(result->state, "Complete");
    EXPECT_GT(result->notes, 0);
    EXPECT_EQ(result->perfect, result->notes);
}

// A ball that is never steered stays in the middle of its lane, so every
// note it takes is taken perfectly: the perfect count is what it took.
TEST_P(EveryStageTest, APlayerWhoNeverSteersLosesBeforeHalfTheNotes) {
    const fs::path script = dir / "never_steering.script";
    std::ofstream(script) << NeverSteering();
    const AppRun run = Play({"--input-script", script.string(), "--frames", "20000"});
    const auto result = ResultOf(run.output);
    ASSERT_TRUE(result) << Tail(run.output);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(result->state, "GameOver") << Tail(run.output);
    EXPECT_GT(result->notes, 0);
    EXPECT_LT(result->perfect * 2, result->notes) << "took " << result->perfect << " of " << result->notes;
}

INSTANTIATE_TEST_SUITE_P(BuiltIn, EveryStageTest, ::testing::ValuesIn(BuiltInTracks()),
                         [](const ::testing::TestParamInfo<Track>& info) {
                             return info.param.stage + "_" + info.param.mode;
                         });

}  // namespace
