/*
 * Runs a simulated ad network on time fed in by the tests and compares the reports it raises, in
 * order, with expected lists. The recorder turns each event into a short text, the fixture steps
 * the network, and Take hands over what was heard and starts a new list. A show is only possible
 * after a load has been filled, so most tests start the network and step it past the load time
 * first. The last test is about the advertiser id and the file that keeps it.
 */
#include "platform/sdk/AdNetwork.h"
#include "platform/sdk/LocalAdNetwork.h"

#include "platform/engine/Paths.h"
#include "platform/engine/StaticReset.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using sdk::LocalAdOutcome;
using sdk::LocalAdSettings;

// Every report the network raises, as one word each, with the thread it came from.
class Recorder {
public:
    // Each handler captures this, so the recorder must not move while its subscriptions live.
    explicit Recorder(sdk::AdNetworkEvents& events) {
        Keep(events.rewardedAvailabilityChanged.Add([this](bool on) { Note(on ? "available" : "unavailable"); }));
        Keep(events.rewarded.Add([this](const sdk::AdPlacementInfo& p) { Note("rewarded " + p.name); }));
        Keep(events.rewardedShowFailed.Add([this](const sdk::AdNetworkError& e) { Note("showFailed " + e.ToString()); }));
        Keep(events.rewardedClosed.Add([this] { Note("closed"); }));
        Keep(events.interstitialReady.Add([this] { Note("interReady"); }));
        Keep(events.interstitialLoadFailed.Add([this](const sdk::AdNetworkError& e) { Note("interFailed " + e.description); }));
        Keep(events.impression.Add([this](const std::string&) { Note("impression"); }));
    }
    // Exchanging under the lock empties the list in the same step, so a report from a worker lands
    // either in this batch or in the next, never in both.
    std::vector<std::string> Take() {
        std::lock_guard lock(mutex);
        return std::exchange(heard, {});
    }
    // Take does not clear this list, and it is read without the lock, so a test should look at it
    // only when no worker can still report.
    std::vector<std::thread::id> threads;

private:
    void Keep(engine::Subscription s) { subscriptions.push_back(std::move(s)); }
    void Note(std::string what) {
        std::lock_guard lock(mutex);
        heard.push_back(std::move(what));
        threads.push_back(std::this_thread::get_id());
    }
    std::mutex mutex;
    std::vector<std::string> heard;
    // Declared last and so destroyed first: the subscriptions are gone before the list and the
    // mutex their handlers use.
    std::vector<engine::Subscription> subscriptions;
};

class LocalAdNetworkTest : public ::testing::Test {
protected:
    // Short times that are easy to add up: half a second to load, two seconds until the reward,
    // one more until the ad closes.
    LocalAdSettings Quick() {
        LocalAdSettings s;
        s.loadSeconds = 0.5f;
        s.adSeconds = 2.0f;
        s.closeSeconds = 1.0f;
        return s;
    }
    // Steps the network in 0.1 s steps.
    void Run(sdk::LocalAdNetwork& network, float seconds) {
        // The small tolerance absorbs rounding in the summed floats: 0.6 seconds gives six steps,
        // where a sum just short of 0.6 would add a seventh.
        for (float t = 0.0f; t < seconds - 1e-4f; t += 0.1f) {
            network.Update(0.1f);
            network.Flush();
        }
    }
    sdk::AdNetworkEvents events;
    // Must follow events, since members are built in order and the recorder subscribes in its
    // constructor.
    Recorder heard{events};
};

TEST_F(LocalAdNetworkTest, EachOutcomeEndsTheShowInItsOwnOrder) {
    const struct {
        LocalAdOutcome outcome;
        std::vector<std::string> expected;
    } cases[] = {
        {LocalAdOutcome::RewardThenClose, {"unavailable", "impression", "rewarded Home", "closed", "available"}},
        {LocalAdOutcome::CloseWithoutReward, {"unavailable", "impression", "closed", "available"}},
        {LocalAdOutcome::RewardAfterClose, {"unavailable", "impression", "closed", "rewarded Home", "available"}},
        {LocalAdOutcome::ShowFailure, {"unavailable", "showFailed code: 520, description: Ad failed to play", "available"}},
    };
    for (const auto& c : cases) {
        LocalAdSettings settings = Quick();
        settings.outcome = c.outcome;
        sdk::LocalAdNetwork network(settings, events);
        network.Init();
        Run(network, 0.6f);
        ASSERT_EQ(heard.Take(), std::vector<std::string>{"available"});
        network.ShowRewardedVideo("Home");
        // Five seconds cover the longest course: 2 for the ad, 1 until it closes and 0.5 to load
        // the next, which gives the final "available".
        Run(network, 5.0f);
        EXPECT_EQ(heard.Take(), c.expected) << static_cast<int>(c.outcome);
        EXPECT_FALSE(network.Showing());
    }
}

TEST_F(LocalAdNetworkTest, CountsDownOnTheTimeItIsGivenAndHoldsWhilePaused) {
    sdk::LocalAdNetwork network(Quick(), events);
    network.Init();
    Run(network, 0.6f);
    network.ShowRewardedVideo("Home");
    Run(network, 0.5f);
    ASSERT_TRUE(network.Showing());
    EXPECT_NEAR(network.Showing()->secondsLeft, 1.5f, 1e-3f);
    network.SetPause(true);
    // Ten seconds would end the ad several times over, so an unchanged 1.5 shows that paused time
    // is not counted.
    Run(network, 10.0f);
    EXPECT_NEAR(network.Showing()->secondsLeft, 1.5f, 1e-3f);
    network.SetPause(false);
    Run(network, 1.5f);
    // 0.5 and 1.5 seconds make up the full 2. The show is still there to be read because closing
    // takes another second.
    EXPECT_TRUE(network.Showing()->rewardEarned);
}

// Idle means an update would change nothing; whatever ends that says it is busy
// first, so that the game may stop updating meanwhile.
TEST_F(LocalAdNetworkTest, ItSaysWhenItIsBusyAgainAfterIdling) {
    LocalAdSettings settings = Quick();
    settings.outcome = LocalAdOutcome::CloseWithoutReward;
    sdk::LocalAdNetwork network(settings, events);
    int busy = 0;
    network.onBusy = [&busy] { ++busy; };
    EXPECT_TRUE(network.Idle());
    network.Init();
    EXPECT_FALSE(network.Idle()) << "loading";
    Run(network, 0.6f);
    EXPECT_TRUE(network.Idle());
    // Remembers the count so far, so the check after the show sees only the calls that the show
    // caused.
    const int loads = busy;
    EXPECT_GT(loads, 0);
    network.ShowRewardedVideo("Home");
    EXPECT_GT(busy, loads);
    EXPECT_FALSE(network.Idle()) << "counting down";
    // The ad ends at 2.0 seconds and the next load needs 0.5, so at 2.2 nothing is showing but the
    // load is still under way.
    Run(network, 2.2f);
    EXPECT_FALSE(network.Showing());
    EXPECT_FALSE(network.Idle()) << "loading the next";
    Run(network, 0.6f);
    EXPECT_TRUE(network.Idle());
}

TEST_F(LocalAdNetworkTest, APlayerWhoClosesEarlyGetsNoReward) {
    sdk::LocalAdNetwork network(Quick(), events);
    network.Init();
    Run(network, 0.6f);
    heard.Take();
    network.ShowRewardedVideo("Home");
    Run(network, 0.5f);
    // Closed at 0.5 of 2 seconds, before the reward is due. The run that follows would bring a
    // late reward to light, and it leaves time for the next load.
    network.Close();
    Run(network, 3.0f);
    EXPECT_EQ(heard.Take(), (std::vector<std::string>{"unavailable", "impression", "closed", "available"}));
}

TEST_F(LocalAdNetworkTest, FillFollowsTheRowAndItsLastLetterRepeats) {
    LocalAdSettings settings = Quick();
    // The first load gets no ad; the second and those after it are filled.
    settings.fill = "ny";
    sdk::LocalAdNetwork network(settings, events);
    network.Init();
    Run(network, 0.6f);
    EXPECT_FALSE(network.IsRewardedVideoAvailable());
    network.ShowRewardedVideo("Home");
    // Nothing is stepped between the show and this check, so the failure must be reported from
    // within the call itself.
    EXPECT_EQ(heard.Take(), std::vector<std::string>{"showFailed code: 509, description: No ads to show"});
    // The no-fill is tried again after a while.
    Run(network, 5.5f);
    EXPECT_TRUE(network.IsRewardedVideoAvailable());
    EXPECT_EQ(heard.Take(), std::vector<std::string>{"available"});
}

TEST_F(LocalAdNetworkTest, AFailedStartFailsTheLoadsWithItsTextUntilAStartWorks) {
    LocalAdSettings settings = Quick();
    // Only the first Init fails, so the second call further down starts the network.
    settings.initFailures = 1;
    sdk::LocalAdNetwork network(settings, events);
    network.Init();
    network.LoadInterstitial();
    Run(network, 1.0f);
    EXPECT_FALSE(network.started());
    EXPECT_FALSE(network.IsRewardedVideoAvailable());
    // The failed start is reported through the interstitial load alone; the rewarded side stays
    // silent and just remains unavailable.
    EXPECT_EQ(heard.Take(), std::vector<std::string>{"interFailed init failed: the network did not start"});
    network.Init();
    network.LoadInterstitial();
    Run(network, 1.0f);
    EXPECT_TRUE(network.started());
    EXPECT_EQ(heard.Take(), (std::vector<std::string>{"available", "interReady"}));
}

TEST_F(LocalAdNetworkTest, AWorkerAnswersFromItsOwnThreadInOrder) {
    LocalAdSettings settings = Quick();
    settings.worker = true;
    {
        // The inner scope destroys the network before the checks, so its worker can no longer add
        // to the lists they read.
        sdk::LocalAdNetwork network(settings, events);
        network.Init();
        Run(network, 0.6f);
        network.ShowRewardedVideo("Home");
        Run(network, 5.0f);
    }
    EXPECT_EQ(heard.Take(), (std::vector<std::string>{"available", "unavailable", "impression", "rewarded Home",
                                                      "closed", "available"}));
    ASSERT_FALSE(heard.threads.empty());
    for (const std::thread::id& id : heard.threads) EXPECT_NE(id, std::this_thread::get_id());
}

TEST(AdNetworkTest, KeepsItsAdvertiserIdAndReplacesOneThatDoesNotRead) {
    TestFolder folder;
    engine::Paths::SetPersistentDataPath(folder.path().string());
    sdk::AdNetwork::Reset();
    // Before Init there is no id, not even an empty file's worth of one: Init is what reads or
    // makes it.
    EXPECT_EQ(sdk::AdNetwork::AdvertiserId(), "");
    sdk::AdNetwork::Init("key", {"rewardedvideo"});
    const std::string first = sdk::AdNetwork::AdvertiserId();
    // A UUID in text form has 32 hex digits and 4 hyphens.
    EXPECT_EQ(first.size(), 36u);
    sdk::AdNetwork::Reset();
    sdk::AdNetwork::Init("key", {"rewardedvideo"});
    EXPECT_EQ(sdk::AdNetwork::AdvertiserId(), first);

    // Overwrites the stored id while the statics still hold the old one, so the reset below is
    // needed for the file to be read again.
    std::ofstream(folder.File("ad_network_id"), std::ios::trunc) << "not an id at all\n";
    sdk::AdNetwork::Reset();
    sdk::AdNetwork::Init("key", {"rewardedvideo"});
    EXPECT_EQ(sdk::AdNetwork::AdvertiserId().size(), 36u);
    EXPECT_NE(sdk::AdNetwork::AdvertiserId(), first);
    // This test has no fixture to clean up for it, so it clears the path to its temporary folder
    // itself.
    engine::StaticReset::ResetAll();
}

}  // namespace
