/*
 * Plays rewarded videos from the request to the answer, through the facade, the mediation adapter
 * and a local ad network driven by simulated time. While a video is up the time scale is 0, the
 * music is silent and the game is busy; all of it has to be put back however the ad ends. The
 * fixture records each broadcast status with its frame and time, the answers the caller got, and
 * whether a report arrived off the main thread. Tests start the network, ask for a video, let time
 * run and compare these records.
 */
#include "AdsTest.h"

#include "core/GameStateManager.h"
#include "devtools/DebugMode.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "services/AnalyticsManager.h"
#include "ui/AdScreen.h"
#include "ui/InterfaceRoot.h"
#include "ui/UIAdPanel.h"
#include "ui/UIManager.h"

namespace {

using engine::Time;

// The network answers on the game's thread or from a worker thread.
class AdsOnEitherThread : public AdsTest, public ::testing::WithParamInterface<bool> {};

// The result becomes part of the test's name, where GoogleTest accepts letters and digits, so it
// holds no spaces or punctuation.
std::string ThreadName(const ::testing::TestParamInfo<bool>& info) { return info.param ? "Worker" : "MainThread"; }

TEST_P(AdsOnEitherThread, RewardedVideoHoldsTheGameAndAnswersSuccessOnALaterFrame) {
    PlayMusic();
    Start(Quick(GetParam()));
    ASSERT_TRUE(AdsManager::VideoRewaredIsReady());
    // Starting up has already produced load statuses. Remembering the length here lets Steps list
    // just what this request caused.
    const std::size_t from = statuses.size();
    Ask();
    EXPECT_EQ(Time::timeScale(), 0.0f);
    EXPECT_FALSE(MusicPlaying());
    EXPECT_TRUE(GameStateManager::isBusy);
    ASSERT_TRUE(sdk::AdNetwork::Showing());

    // The reward comes at the end of the 2 s count-down, the close a second later.
    Run(2.5);
    ASSERT_EQ(answers, std::vector<AdEvent>{AdEvent::Success});
    // First gives the index of the first match, or the size of the list when there is none, so the
    // assertion has to come before the index is used.
    const std::size_t success = First("VideoReward Success Home default");
    ASSERT_LT(success, statuses.size());
    // The caller is answered on a later frame than the one that broadcast Success, so listeners
    // have handled the status by then. The game stays frozen and busy here, because the reward
    // does not close the ad.
    EXPECT_GT(answeredAt, statusFrames[success]);
    EXPECT_TRUE(GameStateManager::isBusy);
    EXPECT_EQ(Time::timeScale(), 0.0f);

    Run(1.0);
    // After Close the adapter loads the next video by itself, which is the final Load; it names no
    // placement, hence the two defaults.
    EXPECT_EQ(Steps(AdType::VideoReward, from),
              (std::vector<std::string>{"Show Home default", "Success Home default", "Close Home default",
                                        "Load Default Default"}));
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_TRUE(MusicPlaying());
    EXPECT_FALSE(GameStateManager::isBusy);
    EXPECT_EQ(AdsManager::TotalSuccess, 1);
    EXPECT_EQ(AdsManager::TotalTimePlay, 0.0f);
    EXPECT_TRUE(AdsManager::LastTimeShowAd.has_value());
    EXPECT_FALSE(offMain) << "a network report reached the game off its main thread";
    // A second reward for the same show reaches no one.
    sdk::AdNetwork::Events().rewarded.Raise(sdk::AdPlacementInfo{"Home"});
    Run(0.1);
    EXPECT_EQ(answers, std::vector<AdEvent>{AdEvent::Success});
}

TEST_P(AdsOnEitherThread, AStartThatFailsRestartsOnceRetriesAndCountsOneRewardOnce) {
    sdk::LocalAdSettings settings = Quick(GetParam());
    // The first start fails and the second works, which is why two starts are expected below.
    settings.initFailures = 1;
    Start(settings, 2.7);
    // The first interstitial load reports the failed start.
    const std::size_t failed = First("Interstitial Fail DefaultInterstitial Default");
    ASSERT_LT(failed, statuses.size());
    EXPECT_EQ(sdk::AdNetwork::starts(), 2);
    Run(4.0);
    bool retried = false;
    // Looks for a reload 3 s after the failure. The 0.05 s margin allows for the retry landing on
    // a frame boundary rather than at the exact moment.
    for (std::size_t i = failed + 1; i < statuses.size(); ++i)
        retried = retried || (statuses[i] == "Interstitial Load Default Default" &&
                              std::abs(statusTimes[i] - statusTimes[failed] - 3.0) < 0.05);
    EXPECT_TRUE(retried) << "no reload 3 s after the failure";

    ASSERT_TRUE(AdsManager::VideoRewaredIsReady());
    Ask();
    Run(3.5);
    EXPECT_EQ(answers, std::vector<AdEvent>{AdEvent::Success});
    EXPECT_EQ(Count("VideoReward Success Home default"), 1u);
    EXPECT_EQ(AdsManager::TotalSuccess, 1);
    // Two starts must leave one handler on each network event. A second handler would report the
    // single reward twice and raise TotalSuccess to 2.
    EXPECT_EQ(sdk::AdNetwork::Events().rewarded.size(), 1u);
    EXPECT_EQ(sdk::AdNetwork::Events().interstitialLoadFailed.size(), 1u);
    EXPECT_FALSE(offMain);
}

INSTANTIATE_TEST_SUITE_P(Threads, AdsOnEitherThread, ::testing::Bool(), ThreadName);

// One way for a video to end: the network settings that cause it, the answer the caller gets, and
// the full list of rewarded statuses in order.
struct Outcome {
    const char* name;
    const char* spec;
    AdEvent answer;
    // True when the answer has to arrive inside the request itself, before any time has run.
    bool atOnce;
    std::vector<std::string> steps;
};

class AdsOutcome : public AdsTest, public ::testing::WithParamInterface<std::tuple<Outcome, bool>> {};

TEST_P(AdsOutcome, AnswersAndReportsAsTheNetworkEnds) {
    const auto& [outcome, worker] = GetParam();
    sdk::LocalAdSettings settings = *sdk::LocalAdSettings::Parse(outcome.spec);
    // The timing and the thread are set after parsing, so each row's text describes just the
    // ending and all rows share one timetable.
    settings.loadSeconds = 0.5f;
    settings.adSeconds = 2.0f;
    settings.worker = worker;
    PlayMusic();
    Start(settings);
    const std::size_t from = statuses.size();
    Ask();
    if (outcome.atOnce) {
        EXPECT_EQ(answers, std::vector<AdEvent>{outcome.answer});
    }
    Run(5.0);
    // The list must hold exactly one answer, which also catches an ending that answers Fail first
    // and Success afterwards.
    EXPECT_EQ(answers, std::vector<AdEvent>{outcome.answer});
    EXPECT_EQ(Steps(AdType::VideoReward, from), outcome.steps);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_TRUE(MusicPlaying());
    EXPECT_FALSE(GameStateManager::isBusy);
    EXPECT_FALSE(offMain);
}

// With no fill there is no Show at all. A close without a reward answers Fail, yet a reward that
// comes after the close still counts: Success follows the Load and is the sole answer, so the
// close alone cannot settle the request at once. A failed show reports Fail and no Close.
const Outcome outcomes[] = {
    {"NoFill", "fill=never", AdEvent::NotAvailable, true, {"NotAvailable Home default", "Load Default Default"}},
    {"ClosedBeforeItsReward", "outcome=close", AdEvent::Fail, false,
     {"Show Home default", "Close Home default", "Load Default Default"}},
    {"RewardAfterTheClose", "outcome=late-reward", AdEvent::Success, false,
     {"Show Home default", "Close Home default", "Load Default Default", "Success Home default"}},
    {"ShowFailure", "outcome=fail", AdEvent::Fail, false, {"Show Home default", "Fail Home default"}},
};

// Four endings on two threads make eight tests, with names such as NoFillWorker.
INSTANTIATE_TEST_SUITE_P(Outcomes, AdsOutcome, ::testing::Combine(::testing::ValuesIn(outcomes), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<Outcome, bool>>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "Worker" : "MainThread");
                         });

TEST_F(AdsTest, AShowFailureIsReportedAsAShowFailure) {
    Start(*sdk::LocalAdSettings::Parse("load=0.5,outcome=fail,fail-code=77,fail-text=decoder gone"));
    Ask();
    Run(0.2);
    const auto& sent = AnalyticsManager::SentEvents();
    // Takes the first event that mentions the rewarded video, so a load failure sent before it
    // would be found instead and break the name check. The code and text have to pass unchanged
    // from the network to the event.
    const auto failure = std::find_if(sent.begin(), sent.end(), [](const AnalyticsEvent& e) {
        return e.name.find("videoreward") != std::string::npos;
    });
    ASSERT_NE(failure, sent.end());
    EXPECT_EQ(failure->name, "ad_videoreward_show_failed");
    EXPECT_EQ(ToText(*FindParam(failure->parameters, "errorCode")), "77");
    EXPECT_EQ(ToText(*FindParam(failure->parameters, "errorDescription")), "decoder gone");
    EXPECT_FALSE(AdsManager::VideoRewaredIsReady());
}

// The failed interstitial must not unfreeze the game, restart the music or answer the caller,
// since the video on screen still owns all three. The further 3 s let the video finish, and its
// own ending restores the game.
TEST_F(AdsTest, ABackgroundInterstitialFailureLeavesTheVideoOnScreenAlone) {
    PlayMusic();
    Start(*sdk::LocalAdSettings::Parse("load=0.5,seconds=2,inter=never"));
    Ask();
    // The first interstitial load fails 2.5 s after the start, under the video.
    Run(1.5);
    ASSERT_LT(First("Interstitial Fail DefaultInterstitial Default"), statuses.size());
    ASSERT_TRUE(sdk::AdNetwork::Showing());
    EXPECT_EQ(Time::timeScale(), 0.0f);
    EXPECT_FALSE(MusicPlaying());
    EXPECT_TRUE(GameStateManager::isBusy);
    EXPECT_TRUE(answers.empty());
    Run(3.0);
    EXPECT_EQ(answers, std::vector<AdEvent>{AdEvent::Success});
    EXPECT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(AdsTest, AfterTheAdTheGameGoesOnAsItWas) {
    PlayMusic();
    Start(Quick());
    // Set before the request, so the ad finds a slowed game with paused music. Afterwards the
    // scale must return to 0.5, not to 1, and the music must stay paused, as the ad was not what
    // stopped it.
    Time::SetTimeScale(0.5f);
    MusicManager::AudioSourceReal()->Pause();
    Ask();
    EXPECT_EQ(Time::timeScale(), 0.0f);
    Run(4.0);
    EXPECT_EQ(answers, std::vector<AdEvent>{AdEvent::Success});
    EXPECT_EQ(Time::timeScale(), 0.5f);
    EXPECT_FALSE(MusicPlaying());
}

// The first load and three retries make four loads, each with its own failure. The retry counter
// then rests at 3 and the last failure is just reported.
TEST_F(AdsTest, LoadFailuresRetryThreeTimesThenOnlyReport) {
    Start(*sdk::LocalAdSettings::Parse("load=0.5,inter=never"), 20.0);
    EXPECT_EQ(Count("Interstitial Load Default Default"), 4u);
    EXPECT_EQ(Count("Interstitial Fail DefaultInterstitial Default"), 4u);
    EXPECT_EQ(MediationAdsHelper::InterCountTry, 3);
}

// The facade exists but the mediation adapter does not. Asking through the facade and calling the
// adapter directly both answer NotAvailable at once, so a caller is never left waiting.
TEST_F(AdsTest, WithoutTheAdapterTheCallerHearsNotAvailable) {
    engine::GameObject::Create("Services")->AddComponent<AdsManager>();
    Ask();
    std::vector<AdEvent> direct;
    MediationAdsHelper::ShowRewarded([&direct](AdEvent e) { direct.push_back(e); }, "Home",
                                     MediationAdsHelper::DefaultItem());
    EXPECT_EQ(answers, std::vector<AdEvent>{AdEvent::NotAvailable});
    EXPECT_EQ(direct, std::vector<AdEvent>{AdEvent::NotAvailable});
    EXPECT_TRUE(HasLog("[ADS] instance NULL"));
}

// With no fill to be had, the explicit load must return instead of waiting. Its Load is the last
// status, so nothing was reported after it.
TEST_F(AdsTest, WithNoVideoFilledALoadLooksOnceAndReturns) {
    Start(*sdk::LocalAdSettings::Parse("fill=never"));
    MediationAdsHelper::instance()->RewardLoad();
    EXPECT_FALSE(AdsManager::VideoRewaredIsReady());
    EXPECT_EQ(statuses.back(), "VideoReward Load Default Default");
}

TEST_F(AdsTest, ARequestBeforeTheDelayedSubscriptionIsServedAndCountedOnce) {
    // After 0.7 s the adapter has not yet subscribed to the network's events, which the next line
    // confirms. The request must bring the subscription forward, and the delayed step must not add
    // a second one, or the reward would count twice.
    Start(Quick(), 0.7);
    ASSERT_EQ(sdk::AdNetwork::Events().rewarded.size(), 0u);
    // An empty placement is reported as "Default".
    Ask("");
    Run(4.0);
    EXPECT_EQ(answers, std::vector<AdEvent>{AdEvent::Success});
    EXPECT_EQ(Count("VideoReward Success Default default"), 1u);
    EXPECT_EQ(sdk::AdNetwork::Events().rewarded.size(), 1u);
}

TEST_F(AdsTest, DeveloperModeChecksTheIntegrationOncePerStart) {
    // Has to be set before the start, because that is when the check is made.
    DebugMode::isDebugMode = true;
    Start(Quick());
    EXPECT_EQ(sdk::AdNetwork::integrationChecks(), 1);
}

TEST_F(AdsTest, ThePanelCountsDownAndItsCloseEndsTheVideoWithoutReward) {
    UIAdPanel* panel = AdScreen::Build(*engine::RectTransform::Of(&InterfaceRoot::Build()->gameObject()));
    Start(Quick());
    EXPECT_FALSE(panel->content->activeSelf());
    Ask();
    Run(0.5);
    ASSERT_TRUE(panel->content->activeSelf());
    // Half a second into the 2 s ad, 1.5 s remain, and the panel rounds up to show 2.
    EXPECT_EQ(panel->countDown->text, "2");
    // The button ends the ad before the count-down does, so there is a close without a reward: the
    // caller hears Fail and the time scale returns to 1.
    panel->closeButton->onClick.Invoke();
    Run(1.5);
    EXPECT_FALSE(panel->content->activeSelf());
    EXPECT_EQ(answers, std::vector<AdEvent>{AdEvent::Fail});
    EXPECT_EQ(Count("VideoReward Success Home default"), 0u);
    EXPECT_EQ(Time::timeScale(), 1.0f);
}

// The facade hands the app's pause to the network: away, the ad stands still.
TEST_F(AdsTest, InTheBackgroundTheAdStandsStill) {
    Start(Quick());
    Ask();
    Run(0.5);
    engine::Application::Instance().NotifyPause(true);
    // Five seconds would be more than enough to finish the 2 s ad. It has to stand at 0.5 s
    // instead, so the 3 s after the return cover the remaining 1.5 s and the close.
    Run(5.0);
    EXPECT_TRUE(sdk::AdNetwork::Showing());
    EXPECT_TRUE(answers.empty());
    engine::Application::Instance().NotifyPause(false);
    Run(3.0);
    EXPECT_EQ(answers, std::vector<AdEvent>{AdEvent::Success});
}

}  // namespace
