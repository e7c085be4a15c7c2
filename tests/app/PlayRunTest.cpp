// Whole songs played by the program itself, headless, from the first touch
// to the result line.
#include "tests/app/AppProcess.h"
#include "tests/support/LoopbackListener.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace app_process;

struct RunResult {
    std::string state;
    int score = -1;
    int stars = -1;
    int perfect = -1;
    int notes = -1;
    int accuracy = -1;
};

std::optional<RunResult> ParseResult(const std::string& line) {
    static const std::regex pattern(
        R"(^result state=(\w+) score=(\d+) stars=(\d+) perfect=(\d+) notes=(\d+) accuracy=(\d+)$)");
    std::smatch m;
    if (!std::regex_match(line, m, pattern)) return std::nullopt;
    return RunResult{m[1], std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[5]), std::stoi(m[6])};
}

struct PackagedTrack {
    std::string stage;
    std::string mode;
};

// Every stage and mode that ships its own audio.
std::vector<PackagedTrack> PackagedTracks() {
    std::vector<PackagedTrack> tracks;
    const fs::path folder = fs::path(GAME_RESOURCES_DIR) / "tracks";
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".mp3") continue;
        const std::string base = entry.path().stem().string();
        const auto cut = base.rfind('_');
        if (cut == std::string::npos) continue;
        tracks.push_back({base.substr(0, cut), base.substr(cut + 1)});
    }
    std::sort(tracks.begin(), tracks.end(),
              [](const PackagedTrack& a, const PackagedTrack& b) { return std::tie(a.stage, a.mode) < std::tie(b.stage, b.mode); });
    return tracks;
}

class PlayRunTest : public GameAppTest {
protected:
    AppRun Play(const std::string& name, std::vector<std::string> args) {
        const fs::path data = dir / name;
        args.insert(args.begin(), {"--headless", "--data-dir", data.string()});
        AppRun run;
        const fs::path output = dir / (name + ".txt");
        run.exitCode = Wait(Spawn(args, noDisplay, output));
        run.output = ReadFile(output);
        return run;
    }

    fs::path Script(const std::string& name, const std::string& text) {
        const fs::path path = dir / name;
        std::ofstream(path) << text;
        return path;
    }
};

TEST_F(PlayRunTest, TheAutomaticPlayerCompletesEveryPackagedTrackAllPerfect) {
    const std::vector<PackagedTrack> tracks = PackagedTracks();
    ASSERT_GE(tracks.size(), 18u);
    // Runs are independent processes: a few at a time keeps the suite short.
    const unsigned parallel = std::max(2u, std::min(8u, std::thread::hardware_concurrency()));
    std::vector<AppRun> runs(tracks.size());
    for (std::size_t first = 0; first < tracks.size(); first += parallel) {
        std::vector<std::future<void>> batch;
        for (std::size_t i = first; i < std::min(tracks.size(), first + parallel); ++i) {
            batch.push_back(std::async(std::launch::async, [&, i] {
                runs[i] = Play(tracks[i].stage + "_" + tracks[i].mode,
                               {"--stage", tracks[i].stage, "--mode", tracks[i].mode, "--auto"});
            }));
        }
        for (auto& run : batch) run.get();
    }
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        SCOPED_TRACE(tracks[i].stage + " " + tracks[i].mode);
        const std::string last = LastLine(runs[i].output);
        const auto result = ParseResult(last);
        ASSERT_TRUE(result) << runs[i].output.substr(runs[i].output.size() > 4000 ? runs[i].output.size() - 4000 : 0);
        EXPECT_EQ(runs[i].exitCode, 0);
        EXPECT_EQ(result->state, "Complete") << last;
        EXPECT_GT(result->notes, 0) << last;
        EXPECT_EQ(result->perfect, result->notes) << last;
    }
}

TEST_F(PlayRunTest, TheSameRunTwicePrintsTheSameLine) {
    const std::vector<std::string> args{"--stage", "neon_drift", "--mode", "Easy", "--auto"};
    const AppRun first = Play("first", args);
    const AppRun second = Play("second", args);
    ASSERT_TRUE(ParseResult(LastLine(first.output))) << LastLine(first.output);
    EXPECT_EQ(LastLine(first.output), LastLine(second.output));
}

TEST_F(PlayRunTest, AnUnknownStageOrModeIsRefused) {
    const AppRun stage = Play("stage", {"--stage", "no_such_song", "--auto"});
    EXPECT_EQ(stage.exitCode, 2) << stage.output;
    EXPECT_NE(stage.output.find("[PlaySession] No stage with the id 'no_such_song'"), std::string::npos);
    // The last line says why, with the ids there are.
    EXPECT_EQ(LastLine(stage.output).rfind("stage not played: No stage with the id 'no_such_song'", 0), 0u)
        << LastLine(stage.output);
    EXPECT_NE(LastLine(stage.output).find("neon_drift"), std::string::npos) << LastLine(stage.output);
    const AppRun mode = Play("mode", {"--stage", "neon_drift", "--mode", "Impossible"});
    EXPECT_NE(mode.exitCode, 0);
}

// A stage list row without an id cannot be asked for: the refusal lists
// only the ids a player can type.
TEST_F(PlayRunTest, TheStagesListedForAnUnknownIdAreThoseWithAnId) {
    const fs::path real(GAME_RESOURCES_DIR);
    const fs::path resources = dir / "resources";
    fs::create_directories(resources);
    for (const auto& entry : fs::directory_iterator(real))
        if (entry.path().filename() != "stage_list.csv") fs::create_symlink(entry.path(), resources / entry.path().filename());
    const std::string list = ReadFile(real / "stage_list.csv");
    const auto second = list.find("\n1,");
    ASSERT_NE(second, std::string::npos) << list;
    std::ofstream(resources / "stage_list.csv")
        << list.substr(0, second + 1) << "1,,Nameless,No id,True,Default,0,Default,,,,,1,Star,sunrise_run_Easy,"
        << "sunrise_run_Hard,sunrise_run_Hard" << list.substr(second);

    const AppRun run = Play("nameless", {"--resources", resources.string(), "--stage", "no_such_song", "--auto"});
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_EQ(LastLine(run.output),
              "stage not played: No stage with the id 'no_such_song'; the stages are: sunrise_run, neon_drift, "
              "paper_lanterns, tidal_steps, clockwork_garden, starlight_arcade")
        << Tail(run.output);
}

// Whichever flow the remote configuration picks (the song list, or one
// song after another without it), a --stage run plays its own stage and
// ends with its result. neon_drift is not the stage a first start is on.
TEST_F(PlayRunTest, EveryGameFlowEndsAStageRunWithItsResult) {
    const std::vector<std::string> args{"--stage", "neon_drift", "--mode", "Easy", "--auto"};
    const AppRun plain = Play("plain", args);
    ASSERT_EQ(plain.exitCode, 0) << Tail(plain.output);
    const std::string result = LastLine(plain.output);
    ASSERT_EQ(result.rfind("result state=Complete", 0), 0u) << result;
    for (const char* flow : {"0", "1", "-2147483648"}) {
        SCOPED_TRACE(std::string("gameFlow ") + flow);
        const fs::path config = Script(std::string("flow") + flow + ".json", std::string("{\"gameFlow\": ") + flow + "}");
        std::vector<std::string> withFlow = args;
        withFlow.insert(withFlow.end(), {"--remote-config", config.string()});
        const AppRun run = Play(std::string("flow") + flow, withFlow);
        EXPECT_NE(run.output.find("DoFetchRemoteData Fetch completed successfully"), std::string::npos)
            << Tail(run.output);
        EXPECT_EQ(run.exitCode, 0) << Tail(run.output);
        EXPECT_EQ(LastLine(run.output), result) << Tail(run.output);
    }
}

// Taps every 20 frames for a while, so whichever frame the level becomes
// ready on, a tap soon starts it.
std::string Taps(int untilFrame) {
    std::string text;
    for (int frame = 1; frame < untilFrame; frame += 20) {
        text += std::to_string(frame) + " touch Began 0 540 960\n";
        text += std::to_string(frame + 1) + " touch Ended 0 540 960\n";
    }
    return text;
}

TEST_F(PlayRunTest, ReleasingDuringTheFirstStagesTutorialPauses) {
    const fs::path script = Script("tutorial.script", Taps(1500));
    const AppRun run = Play("tutorial", {"--stage", "sunrise_run", "--mode", "Easy", "--input-script",
                                         script.string(), "--frames", "2400"});
    // Still paused when the frame cap stops the run: no result, and it says so.
    EXPECT_EQ(LastLine(run.output), "run unfinished: the frame cap of 2400 frames ended it in state Pause")
        << run.output.substr(run.output.size() > 3000 ? run.output.size() - 3000 : 0);
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_NE(run.output.find("isPauseable: "), std::string::npos);
}

TEST_F(PlayRunTest, DraggingOffTheRoadEndsInGameOver) {
    // Start, then hold the finger and drag hard to one side for good.
    std::string text = Taps(900);
    text += "1000 touch Began 0 540 960\n";
    for (int frame = 1001; frame < 1120; ++frame)
        text += std::to_string(frame) + " touch Moved 0 " + std::to_string(540 + (frame - 1000) * 8) + " 960\n";
    const fs::path script = Script("off.script", text);
    const AppRun run = Play("off", {"--stage", "neon_drift", "--mode", "Easy", "--input-script", script.string()});
    const auto result = ParseResult(LastLine(run.output));
    ASSERT_TRUE(result) << run.output;
    EXPECT_EQ(result->state, "GameOver");
    EXPECT_EQ(run.exitCode, 0);
}

// A stage whose audio and notes exist only on a server: the program finds
// it in the published list, downloads its files and plays it to its end.
TEST_F(PlayRunTest, AStageServedOnlyOverTheNetworkPlaysToo) {
    // The game reaches a loopback server over plain http only in a developer build.
    if (!GAME_DEVELOPER_BUILD) GTEST_SKIP() << "a release build reaches https only";
    const fs::path real(GAME_RESOURCES_DIR);
    httplib::Server server;
    std::atomic<int> requests{0};
    auto serve = [&](const fs::path& file) {
        return [&, file](const httplib::Request&, httplib::Response& response) {
            ++requests;
            response.set_content(ReadFile(file), "application/octet-stream");
        };
    };
    server.Get("/net_song.mp3", serve(real / "tracks" / "neon_drift_Easy.mp3"));
    server.Get("/net_song.mid", serve(real / "tracks" / "neon_drift_Easy.mid"));
    LoopbackListener listening(server);
    listening.Start();

    // Packaged content without the built-in catalogue, so the list is the catalogue.
    const fs::path resources = dir / "resources";
    fs::create_directories(resources / "tuning");
    for (const auto& entry : fs::directory_iterator(real)) {
        const std::string name = entry.path().filename().string();
        if (name == "stage_list.csv" || name == "tuning") continue;
        fs::create_directory_symlink(entry.path(), resources / name);
    }
    fs::create_symlink(real / "tuning" / "gameplay.json", resources / "tuning" / "gameplay.json");
    const std::string base = listening.Url("");
    std::ofstream(resources / "stage_list.csv")
        << ReadFile(real / "stage_list.csv") << "6,net_song,Net Song,Only on the server,True,Default,0,Default,"
        << base << "/net_song.mp3," << base << "/net_song.mid,,,\n";

    const AppRun run = Play("net", {"--resources", resources.string(), "--stage", "net_song", "--auto"});
    listening.Stop();
    const auto result = ParseResult(LastLine(run.output));
    ASSERT_TRUE(result) << run.output;
    EXPECT_EQ(result->state, "Complete") << run.output.substr(run.output.size() > 3000 ? run.output.size() - 3000 : 0);
    EXPECT_GE(requests.load(), 2);
    EXPECT_NE(run.output.find("Load Content Game In"), std::string::npos);
}

// Packaged content whose level tuning fails its checks: the stage must not
// load (no level of a few notes to finish with three stars) and the run
// must stop at once with the reason.
TEST_F(PlayRunTest, ADamagedTuningFileIsALoadFailure) {
    const fs::path real(GAME_RESOURCES_DIR);
    const fs::path resources = dir / "resources";
    fs::create_directories(resources / "tuning");
    for (const auto& entry : fs::directory_iterator(real))
        if (entry.path().filename() != "tuning") fs::create_symlink(entry.path(), resources / entry.path().filename());
    std::string tuning = ReadFile(real / "tuning" / "gameplay.json");
    const auto lands = tuning.find("\"landProperties\"");
    ASSERT_NE(lands, std::string::npos);
    tuning.replace(lands, 16, "\"landPropertiez\"");
    std::ofstream(resources / "tuning" / "gameplay.json") << tuning;

    const AppRun run = Play("damaged", {"--resources", resources.string(), "--stage", "neon_drift", "--auto"});
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_EQ(LastLine(run.output).rfind("stage not played: The level tuning is not usable: ", 0), 0u) << run.output;
    EXPECT_NE(LastLine(run.output).find("landProperties"), std::string::npos) << LastLine(run.output);
    EXPECT_EQ(run.output.find("-> Ready"), std::string::npos) << run.output;
    // Nothing booked: the save holds no star earned.
    const std::string save = ReadFile(dir / "damaged" / "GameData.gd");
    EXPECT_NE(save.find("\"totalStarEarn\": 0"), std::string::npos) << save;
}

}  // namespace
