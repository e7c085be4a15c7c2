// The end-of-run screen built as the scene builds it, over a small
// catalogue made in code: what a run books the moment its result is known,
// the continue offer's count-down, the suggestions and the ways out.
#include "content/MusicManager.h"
#include "core/DataManager.h"
#include "core/GameConfig.h"
#include "core/GameData.h"
#include "core/GameStateManager.h"
#include "core/GameStatistics.h"
#include "core/StageDatas.h"
#include "core/UserData.h"
#include "menus/result/UIGameOver.h"
#include "menus/result/UINewUnlock.h"
#include "platform/engine/Paths.h"
#include "platform/net/Reachability.h"
#include "platform/sdk/SdkSettings.h"
#include "platform/store/Preferences.h"
#include "platform/ui/Image.h"
#include "services/AdsManager.h"
#include "tests/ui/UiTest.h"
#include "menus/result/ResultScreen.h"
#include "ui/UILocalizedText.h"
#include "ui/UIAnimation.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using Velora::Data::StageData;
using Velora::Data::TrackData;

// What Build needs for one stage. The id doubles as the name and the place in the list becomes the
// index; {"played", 2, 1} means count 2 and star 1. An empty id makes the own-song entry and
// isPublish false a hidden stage.
struct ResultStageSpec {
    const char* id;
    int count = 0;
    int star = 0;
    bool isPublish = true;
};

// Tests adjust config, call Build to put a catalogue and the screen in place, then EndRun to hand
// over a finished run. Much of what they check lives in static classes such as GameStatistics and
// DataManager, so the order of these calls matters.
class ResultScreenTest : public UiRootTest {
protected:
    void SetUp() override {
        UiRootTest::SetUp();
        // Opened before the game data is made, so whatever that reads or stores while being built
        // goes to this file.
        engine::Preferences::Open(dataDir + "/prefs.json");
        DataManager::SetGameData(std::make_unique<GameData>());
        // The object the game itself reads, not a copy, which is how a test steers the continue
        // offer by changing fields here.
        config = DataManager::gameData()->config;
        engine::GameObject::Create("GameManager")->AddComponent<GameStateManager>();
    }

    // The stages go in, and the first becomes the current one, before the screen is built. A test
    // that wants another current stage sets it after this call and before EndRun.
    void Build(const std::vector<ResultStageSpec>& specs) {
        auto stages = std::make_shared<StageDatas>();
        for (std::size_t i = 0; i < specs.size(); ++i) {
            auto stage = std::make_shared<StageData>(LevelMode::Easy);
            stage->id = specs[i].id;
            stage->name = specs[i].id;
            stage->index = static_cast<int>(i);
            stage->count = specs[i].count;
            stage->star = specs[i].star;
            stage->isPublish = specs[i].isPublish;
            stage->isUnlocked = true;
            stages->list.push_back(stage);
        }
        DataManager::SetStageDatas(stages);
        if (!stages->list.empty()) stages->SetCurrent(stages->list.front());
        screen = ResultScreen::Build(*root);
        RunFrames(1);
    }

    // A run that ended with these figures, as the screen manager hands it over.
    void EndRun(GameState end, int score, float process = 1.0f, int coins = 0) {
        // The figures have to stand before Show is called, because the screen books them inside
        // that call. A completed run gets two stars and a failed one none, which the star checks
        // further down count on.
        GameStatistics::SetScore(score);
        GameStatistics::SetProcess(process);
        GameStatistics::SetStars(end == GameState::Complete ? 2 : 0);
        GameStatistics::Accurate = 90;
        GameStatistics::Combo = 40;
        GameStatistics::CoinEarn = coins;
        if (end == GameState::Complete) GameStateManager::Complete();
        else GameStateManager::GameOver();
        UIGameOver::Show(end);
    }

    // The handle is tested first because it may be empty; an absent panel counts as not shown.
    bool Shown(const engine::Handle<UIAnimation>& panel) const {
        return panel && panel->Status() == UIAnimStatus::IsShow;
    }
    // Status 3 is the point at which the tests read the finished texts, and 0 is what they wait
    // for after Back before starting another run.
    bool ResultDone() { return RunUntil([this] { return screen->Status == 3; }, 900); }
    StageData& Stage(int i) { return *DataManager::StageDatas()->list[static_cast<std::size_t>(i)]; }

    std::shared_ptr<GameConfig> config;
    UIGameOver* screen = nullptr;
};

TEST_F(ResultScreenTest, BestsAndDiamondsAreBookedBeforeAnyCountUp) {
    Build({{"first"}, {"second"}});
    // Coins are compared with this balance rather than a fixed number, so the tests do not depend
    // on what a new player starts with.
    const int coinsBefore = DataManager::UserData().totalCoin();
    EndRun(GameState::Complete, 500, 1.0f, 7);
    // Not a frame has run: a quit or a kill now keeps the run.
    EXPECT_EQ(Stage(0).score, 500);
    EXPECT_EQ(Stage(0).accurate, 90);
    EXPECT_EQ(Stage(0).combo, 40);
    EXPECT_EQ(DataManager::UserData().totalCoin(), coinsBefore + 7);
    ASSERT_TRUE(ResultDone());
    EXPECT_EQ(screen->hightScore->text, "Best 500") << "a first score beats no earlier best";
    screen->Back(nullptr);
    // The way out finds the diamonds already credited.
    EXPECT_EQ(DataManager::UserData().totalCoin(), coinsBefore + 7);
    EXPECT_EQ(GameStatistics::CoinEarn, 0);
    RunUntil([] { return GameStateManager::CurrentState() == GameState::Idle; });
    EXPECT_EQ(DataManager::UserData().totalWin(), 1);
}

TEST_F(ResultScreenTest, DiamondsOfAContinuedRunAreCreditedOnce) {
    // A threshold of 0 lets a run that got 0.3 of the way have the continue offer.
    config->rebornOnlyProcess = 0.0f;
    Build({{"first"}, {"second"}});
    const int coinsBefore = DataManager::UserData().totalCoin();
    EndRun(GameState::GameOver, 100, 0.3f, 4);
    EXPECT_EQ(DataManager::UserData().totalCoin(), coinsBefore + 4);
    ASSERT_TRUE(RunUntil([this] { return Shown(screen->animContinue); }));
    screen->RebornByFree();
    ASSERT_TRUE(RunUntil([] { return GameStateManager::CurrentState() == GameState::RebornContinue; }));
    // The continued run keeps its diamonds and earns three more.
    GameStatistics::CoinEarn = 7;
    GameStateManager::Complete();
    // Shown directly rather than through EndRun, which would set the figures afresh and hide
    // whether the coins carry over.
    UIGameOver::Show(GameState::Complete);
    // CoinEarn runs on over the continue: 4 were credited at the game over, it now reads 7, so 3
    // more are due. Adding the whole figure again would give 11.
    EXPECT_EQ(DataManager::UserData().totalCoin(), coinsBefore + 7);
    ASSERT_TRUE(ResultDone());
    screen->Restart();
    EXPECT_EQ(DataManager::UserData().totalCoin(), coinsBefore + 7);
}

TEST_F(ResultScreenTest, TheRecordLineComparesWithTheBestFromBeforeTheRun) {
    struct Case {
        int best, score;
        const char* scoreText;
        const char* record;
    };
    // A record needs an earlier best that is beaten: 250 over 100 is one, while 250 over 0 and a
    // tie at 250 are not. A score of 0 shows dashes and leaves the record line blank.
    const Case cases[] = {
        {0, 250, "250", "Best 250"},
        {100, 250, "250", "New RECORD"},
        {400, 250, "250", "Best 400"},
        {250, 250, "250", "Best 250"},
        {400, 0, "--", ""},
    };
    Build({{"first"}, {"second"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        // Booking the run before may have raised the stage's best, so it is put back to this
        // case's value before the next run ends.
        Stage(0).score = c.best;
        EndRun(GameState::Complete, c.score);
        ASSERT_TRUE(ResultDone());
        EXPECT_EQ(screen->score->text, c.scoreText);
        EXPECT_EQ(screen->hightScore->text, c.record);
        EXPECT_EQ(Stage(0).score, std::max(c.best, c.score));
        screen->Back(nullptr);
        // The screen is used again for the next case, so it has to be fully closed first.
        ASSERT_TRUE(RunUntil([this] { return screen->Status == 0; }));
    }
}

// A failed run's result says so over a row of empty stars; its score is a
// record only when it beats an earlier best, as for a passed run.
TEST_F(ResultScreenTest, AFailedRunSaysSoOverEmptyStarsAndAFirstScoreIsNoRecord) {
    // Progress in this test goes up to 1, so a threshold of 2 is out of reach: no continue is
    // offered and a failed run goes straight to its result.
    config->rebornOnlyProcess = 2.0f;
    struct Case {
        GameState end;
        int best, score;
        bool failedShown;
        const char* record;
    };
    const Case cases[] = {
        {GameState::GameOver, 0, 16, true, "Best 16"},
        {GameState::GameOver, 10, 16, true, "New RECORD"},
        {GameState::GameOver, 40, 16, true, "Best 40"},
        {GameState::Complete, 40, 16, false, "Best 40"},
    };
    Build({{"first"}, {"second"}});
    const engine::Transform* empty = screen->transform().Find("Result/StarRows/Empty");
    ASSERT_NE(empty, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(ToString(c.end)) + " " + c.record);
        Stage(0).score = c.best;
        EndRun(c.end, c.score, 0.3f);
        ASSERT_TRUE(ResultDone());
        // The result can be done while the stars are still fading, so their alpha is read a second
        // later.
        RunSeconds(1.0);
        EXPECT_EQ(screen->failedInfo->activeSelf(), c.failedShown);
        EXPECT_EQ(screen->hightScore->text, c.record);
        for (const char* name : {"Star1", "Star2", "Star3"}) {
            const engine::Transform* cell = empty->Find(name);
            ASSERT_NE(cell, nullptr) << name;
            // Looked up from the cell downwards, so the picture may sit on the cell itself or on a
            // child.
            const auto* star = cell->gameObject().GetComponentInChildren<engine::Image>();
            ASSERT_NE(star, nullptr);
            EXPECT_TRUE(star->gameObject().activeInHierarchy());
            EXPECT_GT(star->color.a, 0.0f) << "an empty star is seen";
        }
        // The earned stars are separate pictures from the empty row. A completed run has two of
        // them lit, so the check is for failed runs.
        if (c.end == GameState::GameOver) {
            for (const auto& star : screen->starImages) EXPECT_FLOAT_EQ(star->color.a, 0.0f) << "none earned";
        }
        screen->Back(nullptr);
        ASSERT_TRUE(RunUntil([this] { return screen->Status == 0; }));
    }
    // Compares the localization key rather than the text, so the check holds in whatever language
    // is loaded.
    EXPECT_EQ(screen->failedInfo->GetComponent<UILocalizedText>()->Key(), UIGameOver::FailedKey);
}

// Nothing of the scene shows through behind the score, and the share
// button's picture keeps the shape of the screen it was taken from.
TEST_F(ResultScreenTest, TheResultIsOpaqueAndTheShareThumbnailKeepsItsShape) {
    Build({{"first"}});
    const auto* panel = screen->animResult->gameObject().GetComponent<engine::Image>();
    ASSERT_NE(panel, nullptr);
    EXPECT_FLOAT_EQ(panel->color.a, 1.0f);
    // One upright and one wide picture, since a fixed frame could happen to fit one of them: 1080
    // by 1920 is a ratio of 0.5625, 1280 by 720 about 1.78.
    for (const glm::vec2 shot : {glm::vec2(1080.0f, 1920.0f), glm::vec2(1280.0f, 720.0f)}) {
        auto picture = std::make_shared<engine::Sprite>();
        picture->size = shot;
        screen->shareImage->sprite = picture;
        engine::UiMesh mesh;
        // Asks the image for its mesh directly, which gives the corners that would be drawn
        // without rendering anything.
        screen->shareImage->Populate(mesh);
        ASSERT_FALSE(mesh.empty());
        // Starts inside out, so the first corner replaces both values and the loop ends with the
        // box around the quad.
        glm::vec2 low(1e9f), high(-1e9f);
        for (const engine::UiVertex& corner : mesh.front().quad) {
            low = glm::min(low, corner.position);
            high = glm::max(high, corner.position);
        }
        const glm::vec2 drawn = high - low;
        EXPECT_NEAR(drawn.x / drawn.y, shot.x / shot.y, 0.02f) << shot.x << "x" << shot.y;
    }
}

TEST_F(ResultScreenTest, TheRunsStarsFadeInAndTheFiguresCountUp) {
    Build({{"first"}, {"second"}});
    EndRun(GameState::Complete, 321);
    ASSERT_TRUE(ResultDone());
    RunSeconds(1.0);
    // EndRun gave the run two stars, so the first two are fully opaque and the third stays
    // transparent.
    EXPECT_FLOAT_EQ(screen->starImages[0]->color.a, 1.0f);
    EXPECT_FLOAT_EQ(screen->starImages[1]->color.a, 1.0f);
    EXPECT_FLOAT_EQ(screen->starImages[2]->color.a, 0.0f);
    EXPECT_EQ(screen->accurate->text, "90%");
    EXPECT_EQ(screen->combo->text, "x40");
    EXPECT_EQ(screen->rank->text, "S");
    // On an arch: apart, the middle star raised above its even neighbours.
    std::vector<glm::vec3> at;
    for (const auto& star : screen->starImages) at.push_back(star->transform().position());
    EXPECT_LT(at[0].x, at[1].x - 150.0f);
    EXPECT_LT(at[1].x, at[2].x - 150.0f);
    EXPECT_GT(at[1].y, at[0].y);
    EXPECT_FLOAT_EQ(at[0].y, at[2].y);
    EXPECT_TRUE(screen->backButton->gameObject().activeSelf());
    EXPECT_TRUE(screen->restartButton->gameObject().activeSelf());
    EXPECT_TRUE(screen->nextButton->gameObject().activeSelf());
}

TEST_F(ResultScreenTest, SuggestionsSkipUnpublishedStagesAndTheEmptyOwnSongEntry) {
    // Three of the five must drop out: the stage just played, the entry with an empty id and the
    // unpublished one. Of the other two, "fresh" is suggested ahead of "played" although it comes
    // later in the list.
    Build({{"current", 1}, {""}, {"hidden", 0, 0, false}, {"played", 2, 1}, {"fresh"}});
    EndRun(GameState::Complete, 100);
    ASSERT_TRUE(ResultDone());
    std::vector<std::string> cards;
    for (const auto& card : screen->uiNewUnlocks)
        if (card->inUse) cards.push_back(card->data->id);
    EXPECT_EQ(cards, (std::vector<std::string>{"fresh", "played"}));
    // Copies of one card, each wired to its own children.
    for (const auto& card : screen->uiNewUnlocks) {
        ASSERT_TRUE(card->title && card->button);
        // A copied card that still pointed at the children of the one it was made from would write
        // its title there, so the references are checked as well as the texts.
        EXPECT_TRUE(card->title->transform().IsChildOf(card->transform())) << card->gameObject().name();
        EXPECT_EQ(&card->button->gameObject(), &card->gameObject());
    }
    EXPECT_EQ(screen->uiNewUnlocks[0]->title->text, "fresh");
    EXPECT_EQ(screen->uiNewUnlocks[1]->title->text, "played");
}

TEST_F(ResultScreenTest, TheLastPlayableStageHasNoNextButton) {
    // The second stage is not the last in the list, but what follows it is the own-song entry and
    // a hidden stage, neither of which Next may lead to.
    Build({{"first"}, {"second"}, {""}, {"hidden", 0, 0, false}});
    DataManager::StageDatas()->SetCurrent(DataManager::StageDatas()->list[1]);
    EndRun(GameState::Complete, 100);
    ASSERT_TRUE(ResultDone());
    EXPECT_FALSE(screen->nextButton->gameObject().activeSelf());
}

// The count-down as the player sees it, in the frames it is on screen.
std::vector<std::string> CountDownTexts(UIGameOver& screen, int skipAtFrame, const std::function<void(int)>& runFrames) {
    std::vector<std::string> seen;
    // Stops when the run leaves the game-over state, when the result is done, or after 600 frames,
    // so an offer that hangs cannot hang the test.
    for (int frame = 0; frame < 600 && GameStateManager::CurrentState() == GameState::GameOver; ++frame) {
        // Two skips within one frame jump the count by two seconds with no frame to draw the
        // number between. A skipAtFrame of -1 matches no frame and lets the count run by itself.
        if (frame == skipAtFrame) {
            screen.SkipCountDown();
            screen.SkipCountDown();
        }
        runFrames(1);
        const std::string& text = screen.rebornByCountDownText->text;
        // Records changes only, so a number that stays up for many frames appears once.
        if (seen.empty() || seen.back() != text) seen.push_back(text);
        if (screen.Status == 3) break;
    }
    return seen;
}

// The timer's sound follows the number shown, so no number below 1 means
// no "sfx_timer_-1" either.
TEST_F(ResultScreenTest, TheCountDownShowsWholeSecondsDownToOneAndNeverAnExtraZero) {
    config->rebornOnlyProcess = 0.0f;
    Build({{"first"}, {"second"}});
    for (const int skipAt : {-1, 200, 260}) {
        SCOPED_TRACE(skipAt);
        EndRun(GameState::GameOver, 50, 0.5f);
        ASSERT_TRUE(RunUntil([this] { return Shown(screen->animContinue); }));
        const auto seen = CountDownTexts(*screen, skipAt, [this](int n) { RunFrames(n); });
        std::vector<std::string> numbers;
        for (const std::string& text : seen)
            if (!text.empty() && text != "FAILED") numbers.push_back(text);
        ASSERT_FALSE(numbers.empty());
        EXPECT_EQ(numbers.front(), "5");
        // With a skip the jump may pass over the 1, so the last number is fixed just for the run
        // without one.
        if (skipAt < 0) {
            EXPECT_EQ(numbers.back(), "1");
        }
        // Compared as text: "0" and "-1" both sort before "1", so either would fail here.
        for (const std::string& text : numbers) EXPECT_TRUE(text >= "1" && text <= "5") << text;
        // The offer ends by itself and the result follows.
        ASSERT_TRUE(ResultDone());
        screen->Back(nullptr);
        ASSERT_TRUE(RunUntil([this] { return screen->Status == 0; }));
    }
}

TEST_F(ResultScreenTest, ContinuesAreOfferedByProgressAndCount) {
    struct Case {
        float process, onlyProcess;
        int countMax, taken;
        bool offered;
    };
    // Progress equal to the threshold is enough, 0.1 against 0.1, while 0.09 is not. A maximum of
    // 0 switches the offer off. With a maximum of 3, two taken leave one more and three leave
    // none.
    const Case cases[] = {
        {0.1f, 0.1f, 3, 0, true},  {0.09f, 0.1f, 3, 0, false}, {0.5f, 0.1f, 0, 0, false},
        {0.5f, 0.1f, 3, 2, true},  {0.5f, 0.1f, 3, 3, false},
    };
    Build({{"first"}});
    for (const Case& c : cases) {
        config->rebornOnlyProcess = c.onlyProcess;
        config->SetRebornCountMax(c.countMax);
        // IsShowReborn is static but takes this count from the screen, so the cases can be set up
        // without ending a run.
        screen->rebornCount = c.taken;
        GameStatistics::SetProcess(c.process);
        EXPECT_EQ(UIGameOver::IsShowReborn(), c.offered) << c.process << " " << c.countMax << " " << c.taken;
    }
}

TEST_F(ResultScreenTest, FreeContinuesNeverGoBelowZero) {
    config->rebornOnlyProcess = 0.0f;
    engine::Preferences::SetInt("gameFreeReborn", 0);
    Build({{"first"}});
    EndRun(GameState::GameOver, 50, 0.5f);
    ASSERT_TRUE(RunUntil([this] { return Shown(screen->animContinue); }));
    // With no free continue left the call still continues the run and counts it; what it must not
    // do is take the stored number down to -1.
    screen->RebornByFree();
    EXPECT_EQ(screen->isCanFreeReborn(), 0);
    // The default of -5 tells a stored 0 apart from a key that is missing.
    EXPECT_EQ(engine::Preferences::GetInt("gameFreeReborn", -5), 0);
    ASSERT_TRUE(RunUntil([] { return GameStateManager::CurrentState() == GameState::RebornContinue; }));
    EXPECT_EQ(screen->rebornCount, 1);
}

TEST_F(ResultScreenTest, SkippingToTheNextSongLeavesThroughNextAndIsNoWin) {
    config->rebornOnlyProcess = 0.0f;
    config->SetGameFlow(GameMode::HyperCasual);
    config->SetRebornCountDown(0);
    engine::GameObject::Create("Ads")->AddComponent<AdsManager>();
    // Online and in the editor: the video answers Success at once.
    engine::Reachability::SetOverride(true);
    sdk::SdkSettings::SetPlatform(sdk::PlatformKind::Editor);
    Build({{"first", 1}, {"second"}});
    // Starts at 1 so that the 0 checked at the end proves the count was cleared for the new song.
    screen->rebornCount = 1;
    const int coinsBefore = DataManager::UserData().totalCoin();
    EndRun(GameState::GameOver, 50, 0.5f, 3);
    ASSERT_TRUE(RunUntil([this] { return screen->nextByAdsButton->gameObject().activeInHierarchy() &&
                                         Shown(screen->animContinue); }));
    // Invokes the click handler directly, once the button and its panel are both up. The advert
    // then runs, and the state turns to Next after it.
    screen->nextByAdsButton->onClick.Invoke();
    ASSERT_TRUE(RunUntil([] { return GameStateManager::CurrentState() == GameState::Next; }, 1200));
    EXPECT_EQ(DataManager::CurrentStage()->id, "second");
    EXPECT_EQ(screen->rebornCount, 0);
    // Leaving through Next keeps the 3 diamonds the failed run earned, credited once and with the
    // run's own figure back at 0.
    EXPECT_EQ(DataManager::UserData().totalCoin(), coinsBefore + 3);
    EXPECT_EQ(GameStatistics::CoinEarn, 0);
    EXPECT_EQ(DataManager::UserData().totalWin(), 0);
    // The override is static and would outlast this test, so it is lifted here.
    engine::Reachability::SetOverride(std::nullopt);
}

// One stage only: the result shows no suggestion, and the cards are free.
TEST_F(ResultScreenTest, TheBackKeySkipsASecondOfTheOfferAndTakesTheResultBackToTheList) {
    config->rebornOnlyProcess = 0.0f;
    Build({{"first"}, {"second"}});
    EndRun(GameState::GameOver, 50, 0.5f);
    // Waits until some of the count has gone by, so the key is pressed while the offer is running.
    ASSERT_TRUE(RunUntil([this] { return Shown(screen->animContinue) && screen->rebornElapsedTenths > 0; }));
    const int before = screen->rebornElapsedTenths;
    EXPECT_TRUE(screen->OnBackKey());
    // No frame runs between reading the count and pressing the key, so the whole difference is the
    // skip and can be compared exactly.
    EXPECT_EQ(screen->rebornElapsedTenths, before + UIGameOver::Tenths);
    ASSERT_TRUE(ResultDone());
    EXPECT_TRUE(screen->OnBackKey());
    EXPECT_TRUE(RunUntil([] { return GameStateManager::CurrentState() == GameState::Idle; }));
    // Back at the list the screen no longer takes the key, and false leaves it for others to
    // handle.
    EXPECT_FALSE(screen->OnBackKey());
}

// OpenResult has to come first, as it builds the screen whose first card Card() hands out. Its
// single stage gives the result nothing to suggest, so the tests can fill that card by hand.
class NewUnlockTest : public ResultScreenTest {
protected:
    void OpenResult() {
        Build({{"first"}});
        EndRun(GameState::Complete, 10);
        ASSERT_TRUE(ResultDone());
    }
    UINewUnlock& Card() { return *screen->uiNewUnlocks.front().Get(); }
    // Waits for the card's opening animation, so a test begins with a card at rest. It may be
    // called again on the same card to show changed data.
    void ShowCard(std::shared_ptr<StageData> stage) {
        Card().Show(std::move(stage), nullptr, "title", "description", true, nullptr, "", 0.0f);
        ASSERT_TRUE(RunUntil([this] { return Card().anim->Status() == UIAnimStatus::IsShow; }));
    }
};

TEST_F(NewUnlockTest, APreviewWithoutItsTrackNeverLeavesTheRingFull) {
    engine::Paths::SetResourcesPath(GAME_RESOURCES_DIR);
    // With a music manager in the scene a failed load is answered, which is what lets the ring
    // empty again.
    engine::GameObject::Create("Music")->AddComponent<MusicManager>();
    OpenResult();
    auto noTrack = std::make_shared<StageData>(LevelMode::Easy);
    noTrack->id = "no_track";
    noTrack->name = "No Track";
    noTrack->trackDatas.clear();
    auto missingFile = std::make_shared<StageData>(LevelMode::Easy);
    missingFile->id = "missing_file";
    missingFile->name = "Missing";
    missingFile->track()->urlMp3 = "no_such_song";
    // Two ways to have nothing to play: a stage with no track at all, and one whose track names a
    // file that does not exist. Both must end with the ring at 0 and the stage's name in the
    // message, as in "Missing not found...!".
    for (const auto& stage : {noTrack, missingFile}) {
        SCOPED_TRACE(stage->id);
        ShowCard(stage);
        Card().Preview();
        ASSERT_TRUE(RunUntil([this] { return Card().buttonPreviewProcess->fillAmount == 0.0f; }, 300));
        EXPECT_EQ(Card().description->text, stage->name + " not found...!");
    }
}

// Without a music manager the load never answers, as a stalled download.
TEST_F(NewUnlockTest, ACardHiddenWhileItsPreviewLoadsComesBackIdle) {
    OpenResult();
    auto stage = std::make_shared<StageData>(LevelMode::Easy);
    stage->id = "slow";
    stage->name = "Slow";
    ShowCard(stage);
    Card().Preview();
    // The ring is full as soon as the preview is asked for, and as nothing answers, hiding the
    // card is what has to empty it.
    ASSERT_EQ(Card().buttonPreviewProcess->fillAmount, 1.0f);
    Card().Hide();
    ASSERT_TRUE(RunUntil([this] { return !Card().inUse; }));
    EXPECT_EQ(Card().buttonPreviewProcess->fillAmount, 0.0f);
}

TEST_F(NewUnlockTest, BadgesShowTheTracksStarsClamped) {
    config->SetGameShowLevelMode(ShowGameLevelMode::Popup);
    OpenResult();
    auto stage = std::make_shared<StageData>(LevelMode::Easy);
    stage->id = "badges";
    stage->track()->star = 5;
    ShowCard(stage);
    // Five stars are clamped to the last picture, index 3. The stage has no hard track yet, so
    // that badge holds picture 0 and stays hidden.
    EXPECT_EQ(Card().starImage->sprite, Card().starSpites[3]);
    EXPECT_EQ(Card().starImageHard->sprite, Card().starSpites[0]);
    EXPECT_FALSE(Card().starImageHard->gameObject().activeSelf());
    auto hard = std::make_shared<TrackData>(LevelMode::Hard);
    hard->star = 2;
    stage->trackDatas.push_back(hard);
    // Showing the same stage again picks up the hard track added since: its 2 stars select picture
    // 2 and the badge appears.
    ShowCard(stage);
    EXPECT_EQ(Card().starImageHard->sprite, Card().starSpites[2]);
    EXPECT_TRUE(Card().starImageHard->gameObject().activeSelf());
}

}  // namespace
