/*
 * Checks the in-game overlay, the loading screen and the developer panel by moving the game
 * through its states and reading what the widgets then show. GameStateManager is the driver:
 * buttons, hints and hearts react to its changes, and the overlay's buttons change it in turn. The
 * calls follow the order of a real run, LoadGame, Init, Ready, Play and then Pause or
 * WaitGameOver. Waits of about half a second let fades and message boxes settle before they are
 * read or pressed.
 */
#include "HudTest.h"

#include "core/StageDatas.h"
#include "core/UserData.h"
#include "devtools/DebugMode.h"
#include "platform/engine/Paths.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "services/CorvantaLog.h"
#include "services/LocalizedManager.h"
#include "devtools/DeveloperPanel.h"
#include "ui/SilderOnValueChangeSetText.h"
#include "platform/engine/Time.h"
#include "platform/ui/Toggle.h"
#include "ui/PopupMes.h"
#include "ui/UIHeart.h"
#include "ui/UILocalizedText.h"
#include "ui/UIStageInfo.h"
#include "ui/TransformExtend.h"
#include "ui/UITutorialHelper.h"

#include <set>

namespace {
using Velora::Data::StageData;

// Each test starts with one stage, which is both the whole catalogue and the current choice.
class UIInGameTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        stage = std::make_shared<StageData>(LevelMode::Easy);
        stage->id = "night_drive";
        stage->name = "Night Drive";
        stage->description = "Synth lights";
        auto catalogue = std::make_shared<StageDatas>();
        catalogue->list = {stage};
        DataManager::SetStageDatas(catalogue);
        // The catalogue shares the pointer the fixture keeps, so a test that changes the stage,
        // its stars for instance, changes the current one.
        catalogue->SetCurrent(stage);
    }
    // Reads the button's own flag, so it can count as shown even while the overlay around it is
    // faded out.
    static bool Shown(const engine::Handle<engine::Button>& button) { return button->gameObject().activeSelf(); }
    // Shown buttons as "play pause resume back".
    std::string Buttons() const {
        // Each name brings its own trailing space, hence the expected "pause " and "resume back ".
        // No button at all gives the empty string.
        std::string shown;
        if (Shown(overlay->playButton)) shown += "play ";
        if (Shown(overlay->pauseButton)) shown += "pause ";
        if (Shown(overlay->resumeButton)) shown += "resume ";
        if (Shown(overlay->backButton)) shown += "back ";
        return shown;
    }
    // The game into Pause through a fresh start.
    void PauseARun() {
        // Pause is reached through every earlier state, since the overlay sets its buttons on the
        // changes and not on a look at the final state.
        GameStateManager::LoadGame();
        GameStateManager::Init();
        GameStateManager::Ready();
        GameStateManager::Play();
        GameStateManager::Pause();
    }
    std::shared_ptr<StageData> stage;
};

TEST_F(UIInGameTest, ButtonsFollowTheState) {
    // Without this setting the pause and back buttons stay hidden, as the next test shows.
    config->showPauseInGame = 1;
    GameStateManager::LoadGame();
    GameStateManager::Init();
    EXPECT_EQ(Buttons(), "play ");
    EXPECT_EQ(overlay->stageName->text, "Night Drive");
    GameStateManager::Ready();
    EXPECT_EQ(Buttons(), "play ");
    GameStateManager::Play();
    EXPECT_EQ(Buttons(), "pause ");
    GameStateManager::Pause();
    EXPECT_EQ(Buttons(), "resume back ");
    GameStateManager::Play();
    EXPECT_EQ(Buttons(), "pause ");
    GameStateManager::WaitGameOver();
    EXPECT_EQ(Buttons(), "");
    // A continued or replayed run waits at Ready with the prompt to tap.
    for (const GameState again : {GameState::RebornContinue, GameState::Restart}) {
        SCOPED_TRACE(ToString(again));
        GameStateManager::Play();
        GameStateManager::WaitGameOver();
        EXPECT_EQ(Buttons(), "");
        // Both ways of going on pass through Init and Ready again, and the play prompt must return
        // each time.
        again == GameState::Restart ? GameStateManager::Restart() : GameStateManager::RebornContinue();
        GameStateManager::Init();
        GameStateManager::Ready();
        EXPECT_EQ(Buttons(), "play ");
    }
}

// The setting is left at its default here. Resume must still appear, or a paused run could not be
// continued from the overlay.
TEST_F(UIInGameTest, WithoutPauseSettingNoPauseOrBackButton) {
    PauseARun();
    EXPECT_EQ(Buttons(), "resume ");
}

TEST_F(UIInGameTest, PauseAndResumeButtonsSetTheState) {
    config->showPauseInGame = 1;
    GameStateManager::LoadGame();
    GameStateManager::Init();
    GameStateManager::Ready();
    GameStateManager::Play();
    overlay->pauseButton->Press();
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::Pause);
    overlay->resumeButton->Press();
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::Play);
}

TEST_F(UIInGameTest, BackInPauseAsksThenOkQuitsToTheSongList) {
    config->showPauseInGame = 1;
    PauseARun();
    std::vector<std::string> sentAtIdle;
    // Notes the last event sent at the moment Idle is announced. This proves the order: the quit
    // event goes out before the game turns idle, not just at some time.
    GameStateManager::OnStateChanged.Add(*root, [&sentAtIdle](GameState current, GameState) {
        if (current == GameState::Idle && !CorvantaLog::SentEvents().empty())
            sentAtIdle.push_back(CorvantaLog::SentEvents().back().name);
    });
    overlay->backButton->Press();
    // Gives the box time to come in before its texts are read and its button pressed.
    RunSeconds(0.6);
    PopupMes* box = PopupMes::instance();
    EXPECT_EQ(box->title(), "BACK!?");
    EXPECT_EQ(box->message(), "Do you really want back to main!?");
    // The roles are turned round in this box: confirm says No and stays, cancel says Ok and
    // leaves. The tests therefore quit with PressCancel and stay with PressConfirm.
    EXPECT_EQ(box->confirmLabel(), "No");
    EXPECT_EQ(box->cancelLabel(), "Ok");
    ASSERT_TRUE(PopupMes::PressCancel());
    // The game does not turn idle within the press itself, so frames are run until it does, 120 at
    // most.
    ASSERT_TRUE(RunUntil([] { return GameStateManager::CurrentState() == GameState::Idle; }, 120));
    EXPECT_EQ(sentAtIdle, std::vector<std::string>{"song_quit"});
}

TEST_F(UIInGameTest, BackAnswerNoKeepsTheRunPaused) {
    config->showPauseInGame = 1;
    PauseARun();
    overlay->backButton->Press();
    RunSeconds(0.6);
    ASSERT_TRUE(PopupMes::PressConfirm());
    RunSeconds(0.6);
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::Pause);
}

TEST_F(UIInGameTest, BackOutsidePauseDoesNothing) {
    GameStateManager::LoadGame();
    GameStateManager::Init();
    GameStateManager::Ready();
    GameStateManager::Play();
    // The handler is called directly because the button is hidden during Play. The handler has to
    // check the state itself and not lean on the button being out of reach.
    overlay->backButtonOnClick();
    RunSeconds(0.6);
    EXPECT_EQ(PopupMes::Status(), UIAnimStatus::IsHide);
}

// In the default flow the two labels carry the stage's name and description in capitals. In the
// HyperCasual flow the title becomes the level number, one more than the wins so far, 4 + 1 = 5,
// and the stage name moves down to the description.
TEST_F(UIInGameTest, StageInfoNamesTheStagePerFlow) {
    auto* info = loading->gameObject().GetComponent<UIStageInfo>();
    info->FillData();
    EXPECT_EQ(info->stageName->text, "NIGHT DRIVE");
    EXPECT_EQ(info->stageDescription->text, "SYNTH LIGHTS");
    config->SetGameFlow(GameMode::HyperCasual);
    // FillData is not called again: the change of the win count alone has to bring both labels up
    // to date.
    DataManager::UserData().SetTotalWin(4);
    EXPECT_EQ(info->stageName->text, "LEVEL 5") << "a win refreshes it";
    EXPECT_EQ(info->stageDescription->text, "NIGHT DRIVE");
}

// First the hint is followed through a real load, where it comes with LoadGame and goes with Idle.
// Then the rule behind it is checked alone.
TEST_F(UIInGameTest, LoadingHintOnlyForNewPlayers) {
    config->SetGameShowTutorialOnLoading(2.0f);
    auto* helper = loading->gameObject().GetComponent<UITutorialHelper>();
    UILoadGame::Init(true, nullptr);
    GameStateManager::LoadGame();
    RunSeconds(0.5);
    EXPECT_EQ(helper->anim->status, UIAnimStatus::IsShow);
    GameStateManager::Idle();
    RunSeconds(0.5);
    EXPECT_EQ(helper->anim->status, UIAnimStatus::IsHide);
    struct Case {
        int plays, stars;
        bool shown;
    };
    // Either sign of practice is enough to drop the hint: three plays without a star, or three
    // stars after one play. Two of each still counts as new.
    for (const Case c : {Case{3, 0, false}, Case{1, 3, false}, Case{2, 2, true}}) {
        DataManager::UserData().SetTotalPlay(c.plays);
        stage->star = c.stars;
        EXPECT_EQ(UITutorialHelper::ShouldShow(), c.shown) << c.plays << " plays, " << c.stars << " stars";
    }
}

// The image at index i is lit while i is below the number of hearts: with 2 left, 0 and 1 are on
// and 2 is off.
TEST_F(UIInGameTest, HeartsShowTheLivesLeftUntilTheRunEnds) {
    UIHeart* heart = UIHeart::instance();
    ASSERT_NE(heart, nullptr);
    std::vector<engine::GameObject*> hearts;
    for (int i = 0; i < 3; ++i) {
        hearts.push_back(engine::GameObject::Create("Heart"));
        heart->heartImgs.emplace_back(hearts.back());
    }
    UIHeart::SetHeart(2);
    EXPECT_TRUE(hearts[1]->activeSelf());
    EXPECT_FALSE(hearts[2]->activeSelf());
    // Add changes the count by a difference, 2 - 2 = 0, where SetHeart replaces it.
    heart->Add(-2);
    EXPECT_EQ(UIHeart::Heart(), 0);
    EXPECT_FALSE(hearts[0]->activeSelf());
    GameStateManager::LoadGame();
    GameStateManager::Init();
    GameStateManager::Ready();
    GameStateManager::Play();
    GameStateManager::WaitGameOver();
    // The count must stay at 0 here, so a late update cannot light the hearts again after the run
    // is over.
    UIHeart::SetHeart(3);
    EXPECT_EQ(UIHeart::Heart(), 0) << "ignored once the run is ending";
}

// Every label the overlay and the loading screen show through a language
// key, in every language: never the raw key, never a missing glyph.
TEST_F(UIInGameTest, EveryLanguageFillsEveryLabel) {
    // The real language files are needed, as the texts and their glyphs are what is being tested.
    engine::Paths::SetResourcesPath(GAME_RESOURCES_DIR);
    engine::GameObject::Create("LocalizedManager")->AddComponent<LocalizedManager>();
    std::vector<UILocalizedText*> labels;
    for (engine::Transform* t : {&loading->transform(), &overlay->transform()}) {
        // Walks the tree with a stack of its own. The order in which labels turn up does not
        // matter, since each one is checked in each language.
        std::vector<engine::Transform*> open{t};
        while (!open.empty()) {
            engine::Transform* at = open.back();
            open.pop_back();
            if (auto* label = at->gameObject().GetComponent<UILocalizedText>()) labels.push_back(label);
            for (engine::Transform* child : TransformExtend::GetChilds(*at)) open.push_back(child);
        }
    }
    // Guards the loops below, which would pass without checking anything if the walk found no
    // labels.
    ASSERT_GE(labels.size(), 4u);
    // A fixed start, from which the loop moves on one language at a time, once for each entry in
    // the list.
    LocalizedManager::SetLocalized("en-UK");
    std::set<std::string> hints;
    for (std::size_t i = 0; i < LocalizedManager::languages.size(); ++i) {
        SCOPED_TRACE(LocalizedManager::stringCode);
        for (UILocalizedText* label : labels) {
            const std::string& key = label->Key();
            ASSERT_TRUE(LocalizedManager::localizedData.count(key)) << key;
            EXPECT_NE(label->text(), "...");
            EXPECT_EQ(label->uiText->missingGlyphs(), 0) << key << ": " << label->text();
            if (key == "base_HowToPlay") hints.insert(label->text());
        }
        LocalizedManager::NextLanguage(1);
    }
    // The set drops duplicates, so the sizes match only if each language was visited and words the
    // hint in its own way.
    EXPECT_EQ(hints.size(), LocalizedManager::languages.size());
    EXPECT_EQ(warningLines, std::vector<std::string>{});
}

TEST_F(UIInGameTest, TenTapsOnTheVersionOpenDeveloperMode) {
    engine::RectTransform* version = engine::RectTransform::Create("Version", root);
    // The version text is in the manager's list before the panel is built and has run a frame;
    // after that the tap button is expected to be there.
    manager->versionBuildTexts.emplace_back(version->gameObject().AddComponent<engine::Text>());
    DebugMode* mode = DeveloperPanel::Build(*root);
    RunFrames(1);
    ASSERT_TRUE(mode->buttonDebugModeButton);
    // The panel, its fold tab and the frame-rate display.
    ASSERT_EQ(mode->debugGroup.size(), 3u);
    // Nine taps must change nothing; the tenth, below, is the one that counts.
    for (int tap = 0; tap < 9; ++tap) mode->buttonDebugModeButton->Press();
    EXPECT_FALSE(DebugMode::isDebugMode);
    for (const auto& shown : mode->debugGroup) EXPECT_FALSE(shown->activeSelf()) << shown->name();
    mode->buttonDebugModeButton->Press();
    // The expected result follows the build: where developerBuild is false, the tenth tap leaves
    // the mode off and the panel hidden.
    EXPECT_EQ(DebugMode::isDebugMode, DebugMode::developerBuild);
    for (const auto& shown : mode->debugGroup) EXPECT_EQ(shown->activeSelf(), DebugMode::developerBuild) << shown->name();
    DebugMode::Log("Load Content Game In: 2s");
    EXPECT_NE(mode->textLog->text.find("Load Content Game In: 2s"), std::string::npos);
}
// The panel's slow motion: twentieths of the game's pace, read out beside it.
TEST_F(UIInGameTest, TheTimeScaleSliderSetsAndSaysTheTimeScale) {
    DeveloperPanel::Build(*root);
    RunFrames(1);
    // The panel is folded away until developer mode opens it.
    const auto readouts = root->gameObject().GetComponentsInChildren<SilderOnValueChangeSetText>(true);
    // Exactly one readout, so the first entry is surely the one that belongs to the time scale
    // slider.
    ASSERT_EQ(readouts.size(), 1u);
    engine::Slider* slider = readouts[0]->slider.Get();
    const engine::Text* label = readouts[0]->text.Get();
    ASSERT_TRUE(slider && label);
    struct Case {
        float value;
        const char* shown;
        float scale;
    };
    // 10 / 20 = 0.5 and 0 / 20 = 0, which stops game time altogether. Ending on 20 puts the pace
    // back to 1.
    for (const Case c : {Case{10.0f, "Time scale 0.50", 0.5f}, Case{0.0f, "Time scale 0.00", 0.0f}, Case{20.0f, "Time scale 1.00", 1.0f}}) {
        slider->SetValue(c.value);
        EXPECT_EQ(label->text, c.shown);
        EXPECT_FLOAT_EQ(engine::Time::timeScale(), c.scale);
    }
}

// Missing buttons are only warned about once the component has run a frame. Logging does not
// depend on them: the line still lands in the stored log data.
TEST_F(UIInGameTest, DeveloperModeWithoutButtonsWarnsAndStillLogs) {
    auto* mode = engine::GameObject::Create("DebugMode")->AddComponent<DebugMode>();
    RunFrames(1);
    EXPECT_TRUE(HasLogContaining("[UILog] sendDebugButton is NULL"));
    EXPECT_TRUE(HasLogContaining("[UILog] buttonDebugModeButton is NULL"));
    DebugMode::Log("still here");
    EXPECT_NE(DebugMode::logData().find("still here"), std::string::npos);
    (void)mode;
}
// The first touch that starts a run goes to the touch panel under the HUD.
TEST_F(UIInGameTest, TheHudTakesNoTouchOutsideItsButtons) {
    config->showPauseInGame = 1;
    UILoadGame::Init(true, nullptr);
    GameStateManager::LoadGame();
    GameStateManager::Init();
    UIInGame::Show();
    GameStateManager::Ready();
    RunSeconds(0.5);
    // The middle of the 1080 x 1920 canvas.
    const glm::vec2 centre(540.0f, 960.0f);
    // The overlay is up and waiting for the tap, yet nothing in it may catch a touch here, or the
    // run could not be started.
    EXPECT_EQ(engine::UiSystem::Raycast(centre), nullptr);
    GameStateManager::Play();
    GameStateManager::Pause();
    RunSeconds(0.5);
    // The same point does hit the resume button in Pause, which shows that the empty answer before
    // was not due to a wrong position.
    EXPECT_EQ(engine::UiSystem::Raycast(centre), overlay->resumeButton->targetGraphic.Get());
    EXPECT_EQ(engine::UiSystem::Raycast({540.0f, 1700.0f}), nullptr) << "below the round button";
}
}  // namespace
