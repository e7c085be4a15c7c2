// The end of a run as a player meets it, in the game program run as a child
// process: a failed run's continue, a completed run's result and its ways
// out, and a kill on the result screen.
#include "tests/app/AppProcess.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace app_process;

// Returns the first capture group of each match, in text order, as integers. Text without a match
// gives an empty vector, so a caller checks the size before indexing. A pattern with no group
// would make stoi throw on an empty string.
std::vector<int> Numbers(const std::string& text, const std::string& pattern) {
    std::vector<int> found;
    // The iterators keep a pointer to this regex, so it has to stay a named object that outlives
    // the loop.
    const std::regex re(pattern);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
        found.push_back(std::stoi((*it)[1].str()));
    return found;
}

class ResultSessionTest : public GameAppTest {
protected:
    // A data folder past its first start, so the song list opens.
    void Profile(bool offerEveryContinue) {
        FirstStart();
        if (!offerEveryContinue) return;
        nlohmann::json save = Save();
        save["gameData"]["config"]["rebornOnlyProcess"] = 0.0;
        // The stream is a temporary that closes at the end of this statement, so the edited save
        // is complete on disk before the game is started on it.
        std::ofstream(SavePath(), std::ios::trunc) << save.dump();
    }
    fs::path SavePath() const { return fs::path(DataDir()) / "GameData.gd"; }
    // Parses the file anew on each call, so the result is what the disk holds at that moment. Text
    // that is not JSON throws and fails the test.
    nlohmann::json Save() const { return nlohmann::json::parse(ReadFile(SavePath())); }
    fs::path Script(const std::string& text) {
        const fs::path path = dir / "session.script";
        std::ofstream(path) << text;
        return path;
    }
    // The returned reference points into save, so pass a named object that outlives its use, not
    // the temporary from Save(). An unknown id gives a null value.
    static const nlohmann::json& Stage(const nlohmann::json& save, const std::string& id) {
        for (const auto& stage : save["gameData"]["stages"])
            if (stage["id"] == id) return stage;
        // Static, so the reference is still valid after the return.
        static const nlohmann::json none;
        return none;
    }
};

// No --auto: a held finger runs the ball straight into its first obstacle.
TEST_F(ResultSessionTest, AFailedRunOffersAContinueThatKeepsItsScoreAndThenShowsTheResult) {
    Profile(true);
    // Finger 0 is still down from the first run when Continue is tapped. It is lifted and put down
    // again so that the continued run has a touch of its own, which fails the second time.
    const fs::path script = Script(
        "wait Play_sunrise_run\n"
        "tap Play_sunrise_run\n"
        "+300 touch Began 0 540 600\n"
        "wait Continue\n"
        "+30 tap Continue\n"
        "+10 touch Ended 0 540 600\n"
        "+300 touch Began 0 540 600\n"
        "wait NoThanks\n"
        "tap NoThanks\n"
        "wait Back\n"
        "tap Back\n"
        "wait Play_sunrise_run\n");
    const AppRun run = Run({"--headless", "--data-dir", DataDir(), "--input-script", script.string(), "--frames", "20000"});
    ASSERT_EQ(run.exitCode, 0) << Tail(run.output);
    EXPECT_TRUE(InOrder(run.output, {"Play -> WaitGameOver", "WaitGameOver -> GameOver", "Continue offered: score=",
                                     "GameOver -> RebornContinue", "RebornContinue -> Init", "Init -> Ready",
                                     "Ready -> Play", "WaitGameOver -> GameOver", "Continue offered:",
                                     "animContinue: Hide", "Result: stars=0", "GameOver -> Idle"}))
        << Tail(run.output);
    // One number for each offer: the score at the first failure, then the score at the second.
    const std::vector<int> offered = Numbers(run.output, R"(Continue offered: score=(\d+))");
    const std::vector<int> result = Numbers(run.output, R"(Result: stars=\d score=(\d+))");
    // Fatal checks, because the lines below index both vectors.
    ASSERT_EQ(offered.size(), 2u);
    ASSERT_EQ(result.size(), 1u);
    EXPECT_GT(offered[0], 0);
    // The continued run went on from the score it failed with.
    EXPECT_GT(offered[1], offered[0]);
    // Declining the second offer leaves the score as it stood at that failure.
    EXPECT_EQ(result[0], offered[1]);
    // The offer counts the continues already used: 0 at the first failure, 1 after the one taken.
    EXPECT_EQ(Numbers(run.output, R"(Continue offered: score=\d+ continues=(\d+))"), (std::vector<int>{0, 1}));
}

// Three runs are completed under --auto: sunrise_run, the song Next leads to, and a replay of that
// second song.
TEST_F(ResultSessionTest, ACompletedRunShowsItsResultAndGoesOnToTheNextSongAReplayAndTheList) {
    Profile(false);
    const fs::path script = Script(
        "wait Play_sunrise_run\n"
        "tap Play_sunrise_run\n"
        "wait Next\n"
        "tap Next\n"
        "+30 wait Restart\n"
        "tap Restart\n"
        "wait NotNow          # two three-star songs ask for a rating\n"
        "tap NotNow\n"
        "wait FeedbackClose   # not now offers the feedback form\n"
        "+30 tap FeedbackClose\n"
        "+30 wait Back\n"
        "tap Back\n"
        "wait Play_sunrise_run\n");
    const AppRun run =
        Run({"--headless", "--auto", "--data-dir", DataDir(), "--input-script", script.string(), "--frames", "40000"});
    ASSERT_EQ(run.exitCode, 0) << Tail(run.output);
    EXPECT_TRUE(InOrder(run.output, {"song_ap ---> sunrise_run", "WaitComplete -> Complete", "Result: stars=3",
                                     "record=Best", "Complete -> Next", "Next -> LoadGame", "song_ap ---> ",
                                     "WaitComplete -> Complete", "Result: stars=3", "Complete -> Restart",
                                     "Restart -> Init", "[InputScript] line 9: FeedbackClose is shown", "WaitComplete -> Complete",
                                     "Result: stars=3", "record=Best",
                                     "Complete -> Idle", "Play_sunrise_run is shown"}))
        << Tail(run.output);
    // Searches only from the move to the next song onward, since the first run logs the same text
    // earlier. Without that move in the output this would pass by itself; the ordered list above
    // is what requires it.
    EXPECT_EQ(run.output.find("song_ap ---> sunrise_run", run.output.find("Next -> LoadGame")),
              std::string::npos) << "the next song is another one";
    const nlohmann::json save = Save();
    EXPECT_GT(Stage(save, "sunrise_run")["score"].get<int>(), 0);
    // The replay counts as a win of its own: first song, next song, replay.
    EXPECT_EQ(save["gameData"]["user"]["_totalWin"].get<int>(), 3);
}

// Off the screen's edge until the carousel brings it in: only a swipe lets
// the second card be tapped.
TEST_F(ResultSessionTest, ASwipeBringsTheSecondSuggestionInAndItsTapPlaysItsSong) {
    Profile(false);
    // The closing "app quit" ends the process soon after the tap, so the suggested song need not
    // be played to its end.
    const fs::path script = Script(
        "wait Play_sunrise_run\n"
        "tap Play_sunrise_run\n"
        "wait Suggestion1\n"
        "+30 swipe Suggestion1 left\n"
        "wait Suggestion2\n"
        "tap Suggestion2\n"
        "+120 app quit\n");
    const AppRun run =
        Run({"--headless", "--auto", "--data-dir", DataDir(), "--input-script", script.string(), "--frames", "20000"});
    ASSERT_EQ(run.exitCode, 0) << Tail(run.output);
    EXPECT_TRUE(InOrder(run.output, {"Result: stars=3", "line 5: Suggestion2 is shown", "song_click ---> ", "-> LoadGame"}))
        << Tail(run.output);
}

TEST_F(ResultSessionTest, AKillOnTheResultScreenLosesNeitherTheNewBestNorTheDiamonds) {
    Profile(false);
    // Read after the first start, so anything that start grants is already in the baseline.
    const int coinsBefore = Save()["gameData"]["user"]["_totalCoin"].get<int>();
    // The last wait names a control that is not shown, which holds the script on the result screen
    // until the kill.
    const fs::path script = Script("wait Play_sunrise_run\ntap Play_sunrise_run\nwait NotOnThisScreen\n");
    const fs::path output = dir / "killed.txt";
    // Spawned rather than run to completion, because the test has to act while the game is alive.
    // The output goes to a file that can be read meanwhile.
    Child child{Spawn({"--headless", "--auto", "--data-dir", DataDir(), "--input-script", script.string(), "--frames",
                       "400000"},
                      noDisplay, output)};
    bool onResult = false;
    // Polls for at least 24 seconds, 2400 waits of 10 ms, and leaves the loop without a further
    // sleep once the marker appears.
    for (int i = 0; i < 2400 && !onResult; ++i) {
        onResult = ReadFile(output).find("stage_result") != std::string::npos;
        if (!onResult) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(onResult) << Tail(ReadFile(output));
    // SIGKILL cannot be caught, so no shutdown code gets to write the save. What is read below was
    // written before this point.
    kill(child.pid, SIGKILL);
    // 128 + 9 = 137 shows that the signal ended the process and not a normal exit. Joining first
    // also means the save is read after its writer is gone.
    EXPECT_EQ(child.Join(), 128 + SIGKILL);
    const nlohmann::json save = Save();
    EXPECT_GT(Stage(save, "sunrise_run")["score"].get<int>(), 0);
    EXPECT_GT(save["gameData"]["user"]["_totalCoin"].get<int>(), coinsBefore);
}

}  // namespace
