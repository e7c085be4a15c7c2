// The rating prompts and the feedback form as the scene builds them: where
// "rate" and "close" lead, when the player counts as rated, and the form
// posted to a loopback https server that the test's certificate vouches for:
// what a failed send tells the player and what analytics keeps of a sent one.
#include "menus/rating/PopupFeedback.h"
#include "menus/rating/PopupNewRate.h"
#include "menus/rating/PopupRate.h"
#include "platform/engine/GameObject.h"
#include "platform/sdk/AppServicesAnalytics.h"
#include "platform/sdk/InAppReview.h"
#include "platform/sdk/JsonLines.h"
#include "platform/sdk/UrlOpener.h"
#include "platform/store/FileSystem.h"
#include "platform/store/Preferences.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Selectable.h"
#include "services/LocalizedManager.h"
#include "tests/support/LoopbackListener.h"
#include "tests/ui/UiTest.h"
#include "menus/rating/FeedbackScreen.h"
#include "menus/rating/RateScreen.h"
#include "menus/rating/StarRateScreen.h"
#include "ui/ToastScreen.h"
#include "ui/UIToast.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <mutex>

namespace {

// One file serves both ends: the loopback server presents this certificate and the form is given
// it as its trusted one, so the TLS handshake can succeed without a public authority.
const std::string Certificate = std::string(GAME_FIXTURES_DIR) + "/tls/loopback.crt";
const std::string Key = std::string(GAME_FIXTURES_DIR) + "/tls/loopback.key";

// Builds both prompts, the feedback form and the toast under one root, then drives them through
// their buttons and static calls. The three pointers do not own their screens: the scene does, so
// a test that destroys a screen must not touch its pointer afterwards.
class RatingTest : public UiRootTest {
protected:
    void SetUp() override {
        UiRootTest::SetUp();
        rate = RateScreen::Build(*root);
        stars = StarRateScreen::Build(*root);
        form = FeedbackScreen::Build(*root);
        ToastScreen::Build(*root);
        RunFrames(1);
    }
    // Takes the popup's static status function, so one helper serves the three popups. A failed
    // ASSERT returns from this helper alone; the calling test carries on with the failure
    // recorded.
    void WaitShown(UIAnimStatus (*status)()) { ASSERT_TRUE(RunUntil([status] { return status() == UIAnimStatus::IsShow; })); }
    void WaitHidden(UIAnimStatus (*status)()) { ASSERT_TRUE(RunUntil([status] { return status() == UIAnimStatus::IsHide; })); }
    // The prompt the game shows after a song: rate says thanks, close asks for feedback.
    void ShowNewRate() {
        // The close callback opens the form with star 0, which the form leaves out of what it
        // posts, because a player who closed the prompt gave no rating.
        ASSERT_TRUE(PopupNewRate::Show([this] { ++rated; }, [] { PopupFeedback::ShowFeedback(0); }));
        WaitShown(&PopupNewRate::status);
    }

    PopupNewRate* rate = nullptr;
    PopupRate* stars = nullptr;
    PopupFeedback* form = nullptr;
    // Counts calls of the rate callback. It is separate from the stored flag behind IsRated, so a
    // test can tell whether both changed.
    int rated = 0;
};

TEST_F(RatingTest, RateOpensTheStorePageAndMarksThePlayerRated) {
    ShowNewRate();
    rate->submitButton->Press();
    WaitHidden(&PopupNewRate::status);
    EXPECT_EQ(rated, 1);
    ASSERT_EQ(sdk::UrlOpener::opened().size(), 1u);
    EXPECT_EQ(sdk::UrlOpener::opened()[0], "https://android-store.example.com/store/apps/details?id=com.velora.test");
    EXPECT_TRUE(PopupNewRate::IsRated());
    EXPECT_EQ(engine::Preferences::GetInt(PopupNewRate::IsRatedKey), 1);
    // There is no event to wait for when something should not happen, so half a second of frames
    // gives a wrongly opened form time to show itself.
    RunSeconds(0.5);
    EXPECT_EQ(PopupFeedback::status(), UIAnimStatus::IsHide) << "rating never asks for feedback";
}

TEST_F(RatingTest, CloseLeadsToTheFeedbackForm) {
    ShowNewRate();
    rate->closeButton->Press();
    WaitShown(&PopupFeedback::status);
    EXPECT_FALSE(PopupNewRate::IsRated());
    EXPECT_EQ(rated, 0);
}

// The store's host is a preference over the setting; an empty one keeps the setting.
TEST_F(RatingTest, TheStoreHostPreferenceNamesTheStorePage) {
    struct Case {
        const char* preference;
        const char* page;
    };
    // The first host ends in a slash and the expected page still has a single slash before
    // "store/apps", so the join has to cope with hosts written either way.
    const Case cases[] = {
        {"https://store.example.org/", "https://store.example.org/store/apps/details?id=com.velora.test"},
        {"", "https://android-store.example.com/store/apps/details?id=com.velora.test"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preference);
        // Submitting in the case before marked the player rated and recorded a page. Both are
        // cleared so that the one opened page counted below belongs to this case.
        PopupNewRate::SetIsRated(0);
        sdk::UrlOpener::Reset();
        engine::Preferences::SetString(PopupNewRate::StoreHostPreference, c.preference);
        ShowNewRate();
        rate->submitButton->Press();
        WaitHidden(&PopupNewRate::status);
        ASSERT_EQ(sdk::UrlOpener::opened().size(), 1u);
        EXPECT_EQ(sdk::UrlOpener::opened()[0], c.page);
    }
}

TEST_F(RatingTest, AStoreThatDoesNotOpenDoesNotCountAsRated) {
    // Without a scheme the address cannot be opened. The submit then has to leave everything as it
    // was: no flag, no callback, and the prompt still up.
    PopupNewRate::storeHost = "store-without-scheme";
    ShowNewRate();
    rate->submitButton->Press();
    RunSeconds(0.5);
    EXPECT_FALSE(PopupNewRate::IsRated());
    EXPECT_EQ(rated, 0);
    EXPECT_EQ(PopupNewRate::status(), UIAnimStatus::IsShow) << "the player may still close it";
}

TEST_F(RatingTest, StarRatingBelowThreeClosesAndThreeOrMoreReviews) {
    struct Case {
        int stars;
        sdk::ReviewErrorCode requestError;
        std::string shareUrl;
        bool rated;
        int launched;
        std::size_t storePages;
    };
    // Two stars go to the close callback. Three launch the in-app review. Five with the review API
    // unavailable fall back to the share address: nothing launched, one page opened, still rated.
    // Four with a failed request and an address that does not open leave the player unrated, with
    // neither callback called.
    const Case cases[] = {
        {2, sdk::ReviewErrorCode::NoError, "https://velora.example.com", false, 0, 0},
        {3, sdk::ReviewErrorCode::NoError, "https://velora.example.com", true, 1, 0},
        {5, sdk::ReviewErrorCode::ApiNotAvailable, "https://velora.example.com", true, 0, 1},
        {4, sdk::ReviewErrorCode::InternalError, "not an address", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stars);
        PopupNewRate::SetIsRated(0);
        sdk::InAppReview::Reset();
        sdk::UrlOpener::Reset();
        // Set after the reset, so that the reset cannot undo the failure this case asks for.
        sdk::InAppReview::FailRequestsWith(c.requestError);
        UIManager::shareUrl = c.shareUrl;
        // The callbacks hold references to these two locals, so the popup has to be hidden before
        // the loop moves on and they go out of scope.
        int closed = 0;
        int ratedHere = 0;
        ASSERT_TRUE(PopupRate::Show([&ratedHere] { ++ratedHere; }, [&closed] { ++closed; }));
        WaitShown(&PopupRate::status);
        EXPECT_TRUE(stars->stars[4]->activeSelf()) << "all five stars on show";
        // Ratings count from 1 and the buttons from 0: three stars press index 2, after which
        // stars[2] is lit and stars[3] is not.
        stars->starButtons[static_cast<std::size_t>(c.stars - 1)]->Press();
        EXPECT_TRUE(stars->stars[static_cast<std::size_t>(c.stars - 1)]->activeSelf());
        // Five stars have no next star to be dark; index 5 would lie past the end of the row.
        if (c.stars < 5) {
            EXPECT_FALSE(stars->stars[static_cast<std::size_t>(c.stars)]->activeSelf());
        }
        stars->rateButton->Press();
        RunSeconds(0.6);
        EXPECT_EQ(PopupNewRate::IsRated(), c.rated);
        EXPECT_EQ(ratedHere, c.rated ? 1 : 0);
        EXPECT_EQ(closed, c.stars < 3 ? 1 : 0);
        EXPECT_EQ(sdk::InAppReview::launchedCount(), c.launched);
        EXPECT_EQ(sdk::UrlOpener::opened().size(), c.storePages);
        // A rating that failed leaves the popup open. It is closed after the counts are checked,
        // so a further callback cannot disturb them.
        if (PopupRate::status() != UIAnimStatus::IsHide) stars->closeButton->Press();
        WaitHidden(&PopupRate::status);
    }
}

// With the screens and the UI manager gone, the static calls have no instance to work on. Show
// must answer false, status must read as hidden, ShowFeedback and Hide must simply return, and the
// app id must still be known.
TEST_F(RatingTest, PromptsWithoutTheirScreensAnswerSafely) {
    engine::GameObject::Destroy(&rate->gameObject());
    engine::GameObject::Destroy(&stars->gameObject());
    engine::GameObject::Destroy(&form->gameObject());
    engine::GameObject::Destroy(&manager->gameObject());
    RunFrames(1);
    EXPECT_FALSE(PopupNewRate::Show(nullptr, nullptr));
    EXPECT_FALSE(PopupRate::Show(nullptr, nullptr));
    PopupFeedback::ShowFeedback(3);
    PopupNewRate::Hide();
    EXPECT_EQ(PopupRate::status(), UIAnimStatus::IsHide);
    EXPECT_EQ(UIManager::AppId(), "com.velora.test");
}

// A feedback server on loopback over TLS with the fixture's certificate.
class FeedbackTest : public RatingTest {
protected:
    void SetUp() override {
        RatingTest::SetUp();
        // httplib runs this handler on a thread of its own, not the test's. That is why the fields
        // are guarded by the mutex and the count and the status are atomic. The route is set
        // before the listener starts, so no request can come in ahead of it.
        server.Post("/feedbacks", [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard lock(mutex);
            for (const auto& [name, value] : request.params) fields.emplace_back(name, value);
            // A request counts whatever status it is answered with, so posts says what reached the
            // server, not what was accepted.
            ++posts;
            response.status = status;
            response.set_content("{}", "application/json");
        });
        listener.Start();
        PopupFeedback::feedbackUrl = "https://127.0.0.1:" + std::to_string(listener.port());
        PopupFeedback::trustedCertificates = Certificate;
    }
    // Returns straight after the press without waiting for an answer, which lets a test look at
    // the form, or close it, while the post is on its way.
    void Send(const std::string& email, const std::string& content, int star) {
        PopupFeedback::ShowFeedback(star);
        WaitShown(&PopupFeedback::status);
        form->emailFeedback->SetText(email);
        form->contentFeedback->SetText(content);
        form->submitFeedbackButton->Press();
    }
    bool Thanked() const { return UIToast::CurrentText() == LocalizedManager::Key(PopupFeedback::ThanksKey); }
    // Asks for the whole hierarchy to be active, so a notice on a form that has been closed does
    // not count as told to the player.
    bool SaysNotSent() const { return form->notSent->activeInHierarchy(); }
    // Collects the parameter names, not the values, of the feedback events in the analytics file.
    // Several events would simply follow one another in the list, so comparing it with an exact
    // list also proves that one event was written.
    std::vector<std::string> LoggedKeys() {
        std::vector<std::string> keys;
        for (const nlohmann::json& event : sdk::JsonLines::Read(sdk::AppServicesAnalytics::EventsPath()))
            if (event.value("name", "") == "feedback")
                for (const auto& [key, value] : event["params"].items()) keys.push_back(key);
        return keys;
    }

    // The listener takes the server in its constructor, so the server has to be declared before
    // it.
    httplib::SSLServer server{Certificate.c_str(), Key.c_str()};
    LoopbackListener listener{server};
    std::mutex mutex;
    std::vector<std::pair<std::string, std::string>> fields;
    std::atomic<int> posts = 0;
    // The answer given to the next request. Tests change it while the server runs, for instance
    // from 503 to 200 between two tries.
    std::atomic<int> status = 200;
};

TEST_F(FeedbackTest, TheFormReachesTheServerAndOnlyThenThanks) {
    Send("me@example.com", "More songs please", 4);
    EXPECT_FALSE(Thanked()) << "not before the server answered";
    ASSERT_TRUE(RunUntil([this] { return Thanked(); }, 600));
    std::lock_guard lock(mutex);
    const std::vector<std::pair<std::string, std::string>> expected{
        {"appBundleID", "com.velora.test"}, {"platform", "android"}, {"email", "me@example.com"},
        {"content", "More songs please"}, {"star", "4"}};
    // Sorted copies make the order of the fields irrelevant while a missing, extra or doubled
    // field still fails.
    std::vector<std::pair<std::string, std::string>> sorted = fields, wanted = expected;
    std::sort(sorted.begin(), sorted.end());
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(sorted, wanted);
    WaitHidden(&PopupFeedback::status);
}

TEST_F(FeedbackTest, TheServerPreferenceTakesTheFormInsteadOfTheSetting) {
    // Keeps the loopback address before the setting is pointed at another host. From here on the
    // name hides the fixture's server member.
    const std::string server = PopupFeedback::feedbackUrl;
    PopupFeedback::feedbackUrl = "https://feedback.velora.example.com";
    // The preference carries a trailing slash, and the post address must still have just one
    // before "feedbacks".
    engine::Preferences::SetString(PopupFeedback::FeedbackUrlPreference, server + "/");
    EXPECT_EQ(PopupFeedback::PostAddress(), server + "/feedbacks");
    Send("", "Sent where the preference says", 0);
    ASSERT_TRUE(RunUntil([this] { return Thanked(); }, 600));
    EXPECT_EQ(posts, 1);
}

TEST_F(FeedbackTest, TheEmailNeverGoesToAnalyticsAndAStarOfNoughtIsLeftOut) {
    // An email on its own is enough to send. Compare the empty form further down, which has
    // neither email nor text and posts nothing.
    Send("only@example.com", "", 0);
    ASSERT_TRUE(RunUntil([this] { return Thanked(); }, 600));
    {
        std::lock_guard lock(mutex);
        EXPECT_TRUE(std::count(fields.begin(), fields.end(), std::pair<std::string, std::string>{"email", "only@example.com"}));
        EXPECT_FALSE(std::any_of(fields.begin(), fields.end(), [](const auto& f) { return f.first == "content" || f.first == "star"; }));
    }
    const std::vector<std::string> keys = LoggedKeys();
    // Without this check the count of zero below would also pass if no event had been written.
    EXPECT_FALSE(keys.empty());
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "email"), 0);
}

TEST_F(FeedbackTest, TheRatingIsRecordedButNeverThePlayersWords) {
    Send("me@example.com", "My secret idea", 5);
    ASSERT_TRUE(RunUntil([this] { return Thanked(); }, 600));
    std::vector<std::string> keys = LoggedKeys();
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"appBundleID", "platform", "star"}));
    // Searches the raw file, so the words would be found under any key. The list of keys above has
    // already shown that the event is there.
    const std::string file = engine::FileSystem::ReadAll(sdk::AppServicesAnalytics::EventsPath(), 1 << 20).value_or("");
    EXPECT_EQ(file.find("My secret idea"), std::string::npos) << file;
    EXPECT_EQ(file.find("me@example.com"), std::string::npos) << file;
}

// A failed send says so on the form, which stays open with the text and lets
// the player send again; only an empty form closes without a word.
TEST_F(FeedbackTest, FailuresAndEmptyFormsAreNeverThanked) {
    struct Case {
        const char* what;
        std::string url;
        int status;
        std::string content;
        int posts;
        bool failed;
    };
    const std::string good = PopupFeedback::feedbackUrl;
    // The empty form reaches no server and closes by itself. The 500 arrives once and still counts
    // as failed. The last case has the right port but plain http, and the handler sees nothing of
    // it.
    const Case cases[] = {
        {"an empty form", good, 200, "", 0, false},
        {"a server error", good, 500, "Crashes on start", 1, true},
        {"plain http", "http://127.0.0.1:" + std::to_string(listener.port()), 200, "Hello", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        posts = 0;
        status = c.status;
        PopupFeedback::feedbackUrl = c.url;
        // Thanked reads the toast's current text, so one left over from earlier could be taken for
        // an answer to this send.
        UIToast::Hide();
        RunSeconds(0.5);
        Send("", c.content, 0);
        if (c.failed) {
            ASSERT_TRUE(RunUntil([this] { return SaysNotSent(); }, 600));
        }
        // Further time after the outcome, so that a late post, toast or analytics entry would
        // still be caught by the checks below.
        RunSeconds(0.5);
        EXPECT_EQ(posts, c.posts);
        EXPECT_FALSE(Thanked());
        EXPECT_TRUE(LoggedKeys().empty()) << "nothing was sent";
        if (!c.failed) {
            WaitHidden(&PopupFeedback::status);
            continue;
        }
        EXPECT_EQ(PopupFeedback::status(), UIAnimStatus::IsShow);
        EXPECT_EQ(form->contentFeedback->text(), c.content);
        EXPECT_TRUE(form->submitFeedbackButton->interactable) << "for another try";
        form->closeButton->Press();
        WaitHidden(&PopupFeedback::status);
    }
}

TEST_F(FeedbackTest, ASendThatFailedGoesThroughOnTheNextTry) {
    status = 503;
    Send("", "Harder songs", 3);
    ASSERT_TRUE(RunUntil([this] { return SaysNotSent(); }, 600));
    status = 200;
    // The text is still in the form, so pressing again sends it without filling anything in. The
    // 503 and the 200 make two posts.
    form->submitFeedbackButton->Press();
    EXPECT_FALSE(SaysNotSent()) << "not while it is on its way";
    ASSERT_TRUE(RunUntil([this] { return Thanked(); }, 600));
    WaitHidden(&PopupFeedback::status);
    EXPECT_EQ(posts, 2);
}

// The player closed the form while it was on its way: a toast says it was not sent.
TEST_F(FeedbackTest, AFailureAfterTheFormClosedIsToldInAToast) {
    LocalizedManager::localizedData = {{PopupFeedback::NotSentKey, "Not sent, try later"}};
    status = 500;
    Send("", "Hello", 0);
    // No frame runs between the send and this press, so the form is already closing when the
    // failure is dealt with.
    form->closeButton->Press();
    WaitHidden(&PopupFeedback::status);
    ASSERT_TRUE(RunUntil([] { return UIToast::CurrentText() == "Not sent, try later"; }, 600));
}

TEST_F(FeedbackTest, AServerWithoutATrustedCertificateIsRefused) {
    // Server and address stay as they were; just the trust is withdrawn. The handshake then fails
    // before any form data is sent, which is why the handler counts no post.
    PopupFeedback::trustedCertificates.clear();
    Send("", "Hello", 2);
    ASSERT_TRUE(RunUntil([this] { return SaysNotSent(); }, 600));
    EXPECT_EQ(posts, 0);
    EXPECT_FALSE(Thanked());
}

}  // namespace
