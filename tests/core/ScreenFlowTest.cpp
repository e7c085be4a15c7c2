// The screens each state shows, the boxes of a stage that will not load, the
// back key's ordered rules, the rating request and the reminders left while
// the player is away.
#include "content/SaveSerializer.h"
#include "core/DataManager.h"
#include "core/GameConfig.h"
#include "core/GameScene.h"
#include "core/GameStateManager.h"
#include "core/GameUIManager.h"
#include "core/StageDatas.h"
#include "devtools/DebugMode.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/WallClock.h"
#include "platform/headless/InputScript.h"
#include "platform/input/Input.h"
#include "platform/sdk/NotificationScript.h"
#include "platform/sdk/Share.h"
#include "platform/store/Preferences.h"
#include "tests/support/HeadlessGameTest.h"
#include "ui/PopupMes.h"
#include "ui/UIAnimation.h"
#include "ui/UIInGame.h"
#include "ui/UIManager.h"
#include "ui/UIToast.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

using Panel = GameUIManager::Panel;

// Stands for the screen a panel belongs to.
class PanelOwner : public engine::Component {};
using StagePtr = std::shared_ptr<Velora::Data::StageData>;

// Fixture for the whole flow. It puts a scripted notification service and a fixed wall clock into
// the headless game, so reminders can be read back with exact times. Panels the flow would hide or
// ask are stood in for by counting fakes, which lets a test see which rule acted and how often.
class ScreenFlowTest : public HeadlessGameTest {
public:
    void SetUp() override {
        HeadlessGameTest::SetUp();
        // The raw pointer is taken before the move, because the unique_ptr is null afterwards. The
        // service owns the script from then on, and the fixture only looks into it.
        auto script = std::make_unique<sdk::NotificationScript>();
        notifications = script.get();
        sdk::Notifications::SetService(std::move(script));
        // With the clock held still, a reminder's fire time can be compared for equality, such as
        // now + 12h.
        engine::WallClock::Set(now);
    }
    void TearDown() override {
        // The real clock comes back before the base class tears down, so the fixed time does not
        // reach the next test.
        engine::WallClock::UseSystem();
        HeadlessGameTest::TearDown();
    }

    // The scene up to the song list, shown and settled.
    void Boot() {
        GameScene::Build();
        // Two waits in order: first the data and the Idle state, then the end of the list's show
        // animation. A test that starts from a half-faded screen would see IsAnimationShow where
        // it expects IsShow.
        ASSERT_TRUE(RunUntil([] { return DataManager::IsLoaded() && GameStateManager::CurrentState() == GameState::Idle; }));
        ASSERT_TRUE(RunUntil([] { return MainStatus() == UIAnimStatus::IsShow; }));
    }

    // A main screen that does not exist counts as hidden, so this can be polled without a check of
    // its own.
    static UIAnimStatus MainStatus() {
        const UIAnimation* main = GameUIManager::instance()->mainScreen.Get();
        return main ? main->Status() : UIAnimStatus::IsHide;
    }

    // The key down in one frame and up in the next, through the whole loop.
    void PressBack() {
        // Parse gives a result that is dereferenced unchecked, which holds because the script is a
        // constant. Three frames leave room for both of its events.
        Backend().SetScript(*engine::InputScript::Parse("key down Escape\n+1 key up Escape\n"));
        RunFrames(3);
    }

    // The rules alone, as the late update asks them in a frame the key went down.
    static void BackKeyNow() {
        // No frame runs between the key and the caller's check, so animations stand exactly where
        // the rule left them. The empty frame afterwards takes the key away again, or later frames
        // of the same test could answer it a second time.
        engine::Input::SetFrame({{}, {engine::Key::Escape}, {}});
        GameUIManager::CheckBackKey();
        engine::Input::SetFrame({});
    }

    // Either end state will do here, as the point is that no transition is running. A test that
    // needs a certain box waits with BoxShows instead.
    bool Settled() {
        return RunUntil([] { return PopupMes::Status() == UIAnimStatus::IsShow || PopupMes::Status() == UIAnimStatus::IsHide; });
    }
    // The title is compared along with the status, since another box may still be shown when the
    // wait begins.
    bool BoxShows(const std::string& title) {
        return RunUntil([&title] {
            return PopupMes::Status() == UIAnimStatus::IsShow && PopupMes::instance()->title() == title;
        });
    }

    // A popup of the interface's list, shown and settled.
    UIAnimation& ShownPopup(const char* name) {
        // Hung under the UI manager's object, so that the popup belongs to the interface the flow
        // looks through.
        engine::GameObject* object = engine::GameObject::Create(name);
        object->transform().SetParent(&UIManager::instance()->gameObject().transform(), false);
        UIAnimation* popup = UIAnimation::AddFade(*object);
        // The kind is set before Show, so the popup already counts as one when it starts to
        // appear.
        popup->navigation = UIAnimation::NavigationType::Popup;
        popup->Show();
        // EXPECT rather than ASSERT: a fatal assertion returns without a value, which does not
        // compile in a function that returns a reference.
        EXPECT_TRUE(RunUntil([popup] { return popup->Status() == UIAnimStatus::IsShow; }));
        return *popup;
    }

    // A panel registered with the flow that counts its own hides.
    struct FakePanel {
        // A fresh fake is open. Assigning {} therefore both clears the counts and opens the panel
        // again, which the tests use between their rounds.
        bool shown = true;
        int hides = 0;
        int backs = 0;
    };
    // The hooks hold the fake by reference, so it has to live for as long as the flow may call
    // them. Registering the same panel again gives the flow a new set of hooks.
    void Register(Panel panel, FakePanel& fake, bool ownBack = false, GameUIManager::Callback onHide = nullptr) {
        GameUIManager::PanelHooks hooks;
        hooks.shown = [&fake] { return fake.shown; };
        hooks.hide = [&fake, onHide] {
            ++fake.hides;
            // The panel is marked closed before onHide runs. A state change made in there then
            // finds it hidden already.
            fake.shown = false;
            if (onHide) onHide();
        };
        // Without ownBack the back hook stays empty, and hide is the only action the panel offers
        // to the key.
        if (ownBack) hooks.back = [&fake] { ++fake.backs; };
        GameUIManager::SetPanel(panel, owner(), std::move(hooks));
    }
    engine::Component& owner() {
        // Made on first use and shared by all panels of the test. GoogleTest builds a new fixture
        // object for each test, so the pointer starts out null.
        if (ownerObject == nullptr) ownerObject = engine::GameObject::Create("Owner")->AddComponent<PanelOwner>();
        return *ownerObject;
    }

    sdk::NotificationScript* notifications = nullptr;
    // Which instant this is does not matter; the tests only look at distances from it.
    const std::chrono::system_clock::time_point now = std::chrono::system_clock::from_time_t(1'800'000'000);
    engine::Component* ownerObject = nullptr;
};

// The order is kept, so comparing the result with a list checks the number and the sequence of the
// reminders as well as their titles.
std::vector<std::string> Titles(const std::vector<sdk::LocalNotification>& scheduled) {
    std::vector<std::string> titles;
    for (const auto& n : scheduled) titles.push_back(n.title);
    return titles;
}

}  // namespace

// --- the back key ---------------------------------------------------------------------

TEST_F(ScreenFlowTest, BackInPlayPausesAndAgainResumes) {
    LoadStageToReady("sunrise_run", LevelMode::Easy);
    GameStateManager::Play();
    ASSERT_TRUE(RunUntil([] { return UIInGame::Status() == UIAnimStatus::IsShow; }));
    RunSeconds(1.0);
    // The key goes through the whole loop here, so this test also covers the way from the input to
    // the rules, which BackKeyNow leaves out.
    PressBack();
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::Pause);
    PressBack();
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::Play);
    EXPECT_EQ(GameStateManager::LastState(), GameState::Pause) << "a resume, not a new start";
    EXPECT_TRUE(HasLog("StateChanged: Play -> Pause"));
    EXPECT_TRUE(HasLog("StateChanged: Pause -> Play"));
}

TEST_F(ScreenFlowTest, BackOnTheMainScreenAsksToQuitAndQuitSaves) {
    Boot();
    PressBack();
    ASSERT_TRUE(BoxShows("QUIT!?"));
    EXPECT_EQ(PopupMes::instance()->message(), "Do you realy want to quit!?");
    // The buttons are the other way round from what their names suggest: confirm carries "Cancel"
    // and keeps the game open, while cancel carries "Quit". That is why PressConfirm below must
    // change nothing and PressCancel must end the game.
    EXPECT_EQ(PopupMes::instance()->confirmLabel(), "Cancel");
    EXPECT_EQ(PopupMes::instance()->cancelLabel(), "Quit");

    ASSERT_TRUE(PopupMes::PressConfirm());
    ASSERT_TRUE(Settled());
    // A quit could come some frames after the button, so the test lets half a second of frames
    // pass before it says that none was asked for.
    RunFrames(30);
    EXPECT_FALSE(engine::Application::Instance().quitRequested());
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::Idle);

    // The quit must keep what was earned since the last save.
    DataManager::UserData().SetTotalTimePlay(4321);
    PressBack();
    ASSERT_TRUE(BoxShows("QUIT!?"));
    ASSERT_TRUE(PopupMes::PressCancel());
    ASSERT_TRUE(RunUntil([] { return engine::Application::Instance().quitRequested(); }, 120));
    // Read back from the save itself and not from the data in memory, which would hold 4321
    // whether or not the quit had saved.
    const auto saved = SaveSerializer::LoadData(DataManager::SaveName);
    ASSERT_TRUE(saved && saved->user);
    EXPECT_EQ(saved->user->totalTimePlay(), 4321);
}

// Each case: what is on the screen when the key goes down, and what the key did.
TEST_F(ScreenFlowTest, TheBackKeyRulesTakeTheFirstMatchOnly) {
    Boot();
    // One round is arrange, the key, check and then a common clean-up. The functions get the
    // fixture as an argument, because they are built without captures.
    struct Case {
        const char* name;
        std::function<void(ScreenFlowTest&)> arrange;
        std::function<void(ScreenFlowTest&)> check;
    };
    // Static for two reasons: the captureless lambdas can still reach them, and the hooks that
    // refer to the fakes may stay registered after this function has returned.
    static FakePanel rate, feedback, shop, result;
    static UIAnimation* popup = nullptr;
    static int closes = 0;
    const std::vector<Case> cases = {
        {"a popup still animating holds the key",
         [](ScreenFlowTest&) {
             // No frame runs between Show and the key, so the box is sure to be in the middle of
             // its opening.
             PopupMes::Show("Busy", "still opening");
             ASSERT_TRUE(PopupMes::IsAnimation());
         },
         [](ScreenFlowTest&) {
             EXPECT_EQ(PopupMes::instance()->title(), "Busy");
             EXPECT_FALSE(PopupMes::instance()->hasPending()) << "no quit box waits behind it";
         }},
        {"a shown popup closes through its own hide",
         [](ScreenFlowTest& t) {
             popup = &t.ShownPopup("OwnPopup");
             // The registered close counts itself, hides the popup and changes the state. The
             // check looks for the count and the state, so a rule that merely hid the popup would
             // fail.
             GameUIManager::SetOwnHide(*popup, t.owner(), [] {
                 ++closes;
                 popup->Hide();
                 GameStateManager::Shop();
             });
         },
         [](ScreenFlowTest&) {
             EXPECT_EQ(closes, 1) << "its close action ran";
             EXPECT_EQ(GameStateManager::CurrentState(), GameState::Shop) << "its state change ran";
             EXPECT_NE(PopupMes::Status(), UIAnimStatus::IsAnimationShow) << "nothing else answered";
         }},
        {"a shown popup without its own close hides",
         [](ScreenFlowTest& t) { popup = &t.ShownPopup("PlainPopup"); },
         [](ScreenFlowTest&) {
             // The fade has only begun, since no frame has run since the key.
             EXPECT_EQ(popup->Status(), UIAnimStatus::IsAnimationHide);
             EXPECT_EQ(GameStateManager::CurrentState(), GameState::Idle);
         }},
        {"a box that must be answered stays",
         [](ScreenFlowTest& t) {
             // The last argument, false, is what makes this a box the back key may not close.
             PopupMes::Show("No internet", "answer me", "Try Again", nullptr, "Later", nullptr, false);
             ASSERT_TRUE(t.BoxShows("No internet"));
         },
         [](ScreenFlowTest&) {
             EXPECT_EQ(PopupMes::Status(), UIAnimStatus::IsShow);
             EXPECT_EQ(PopupMes::instance()->title(), "No internet") << "no quit box over it";
         }},
        {"the rating popup before the feedback form",
         [](ScreenFlowTest& t) {
             // Both panels are open, so both rules could match. One hide on the first and none on
             // the second shows that the search stopped there.
             rate = feedback = {};
             t.Register(Panel::RatePopup, rate);
             t.Register(Panel::Feedback, feedback);
         },
         [](ScreenFlowTest&) {
             EXPECT_EQ(rate.hides, 1);
             EXPECT_EQ(feedback.hides, 0);
         }},
        {"the ball shop closes through its own hide",
         [](ScreenFlowTest& t) {
             shop = {};
             // The hide hook itself leaves the shop state. Finding Idle afterwards proves that the
             // key went through the hook.
             t.Register(Panel::BallShop, shop, false, [] { GameStateManager::Idle(); });
             GameStateManager::Shop();
         },
         [](ScreenFlowTest&) {
             EXPECT_EQ(shop.hides, 1);
             EXPECT_EQ(GameStateManager::CurrentState(), GameState::Idle);
         }},
        {"the end-of-run panel answers with its own rule",
         [](ScreenFlowTest& t) {
             result = {};
             // Registered with a back hook, which must be asked in place of hide: one back, no
             // hide, and the state stays GameOver.
             t.Register(Panel::Result, result, true);
             GameStateManager::GameOver();
         },
         [](ScreenFlowTest&) {
             EXPECT_EQ(result.backs, 1);
             EXPECT_EQ(result.hides, 0);
             EXPECT_EQ(GameStateManager::CurrentState(), GameState::GameOver);
         }},
        {"nothing while the run's end plays out",
         [](ScreenFlowTest& t) {
             result = {};
             t.Register(Panel::Result, result, true);
             GameStateManager::WaitGameOver();
             // Entering WaitGameOver hides the result panel, which would make the case pass for
             // the wrong reason. Opened again by hand, the panel could answer, and only the state
             // holds the key back.
             result.shown = true;
         },
         [](ScreenFlowTest&) {
             EXPECT_EQ(result.backs, 0);
             EXPECT_EQ(GameStateManager::CurrentState(), GameState::WaitGameOver);
         }},
        {"the main screen outside Idle asks nothing",
         [](ScreenFlowTest&) {
             // The main screen is still fully shown in None, so the missing quit box comes from
             // the state and not from a hidden screen.
             GameStateManager::None();
             ASSERT_EQ(MainStatus(), UIAnimStatus::IsShow);
         },
         [](ScreenFlowTest&) { EXPECT_EQ(PopupMes::Status(), UIAnimStatus::IsHide); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange(*this);
        // A failed ASSERT inside arrange leaves only that lambda. This check carries the failure
        // out, so the key is not sent into a half-built case.
        if (HasFatalFailure()) return;
        BackKeyNow();
        c.check(*this);
        // Back to the main screen in Idle with nothing over it.
        for (FakePanel* panel : {&rate, &feedback, &shop, &result}) panel->shown = false;
        // The box is let finish its transition before it is hidden, because the first case leaves
        // it while still opening.
        if (PopupMes::Status() != UIAnimStatus::IsHide) {
            ASSERT_TRUE(Settled());
            PopupMes::Hide();
        }
        if (popup != nullptr) popup->Hide();
        popup = nullptr;
        GameStateManager::Idle(true);
        // The next case may begin only from a known screen. A pending box counts too, as it would
        // open over that case and take its key.
        ASSERT_TRUE(RunUntil([] {
            return PopupMes::Status() == UIAnimStatus::IsHide && MainStatus() == UIAnimStatus::IsShow &&
                   !PopupMes::instance()->hasPending();
        }));
    }
}

// --- what each state shows ---------------------------------------------------------------

TEST_F(ScreenFlowTest, TheResultScreenIsHiddenByTheStatesThatLeaveIt) {
    Boot();
    struct Case {
        GameState state;
        // The two reborn states pass straight on to Init, so the state found afterwards differs
        // from the one that was asked for.
        GameState after;
    };
    FakePanel result;
    for (const Case& c : {Case{GameState::Idle, GameState::Idle}, Case{GameState::WaitGameOver, GameState::WaitGameOver},
                          Case{GameState::RebornContinue, GameState::Init},
                          Case{GameState::RebornCheckPoint, GameState::Init}}) {
        SCOPED_TRACE(std::string(ToString(c.state)));
        result = {};
        Register(Panel::Result, result);
        // Each round enters its state from None. Boot leaves the game in Idle, so without this
        // step the first round would ask for the state it is already in.
        GameStateManager::None();
        switch (c.state) {
            case GameState::Idle: GameStateManager::Idle(); break;
            case GameState::WaitGameOver: GameStateManager::WaitGameOver(); break;
            case GameState::RebornContinue: GameStateManager::RebornContinue(); break;
            default: GameStateManager::RebornCheckPoint(); break;
        }
        // Exactly one, also for the reborn states, which run through two states on their way.
        EXPECT_EQ(result.hides, 1);
        EXPECT_EQ(GameStateManager::CurrentState(), c.after);
    }
}

TEST_F(ScreenFlowTest, AQuickReturnFromTheShopShowsTheListAgain) {
    Boot();
    GameStateManager::Shop();
    RunFrames(2);
    // The list must still be fading out when Idle comes; a hide that had finished would not test
    // the quick return.
    ASSERT_EQ(MainStatus(), UIAnimStatus::IsAnimationHide);
    GameStateManager::Idle();
    EXPECT_TRUE(RunUntil([] { return MainStatus() == UIAnimStatus::IsShow; }));
    // Half a second more, so that an end of the interrupted hide arriving late would be caught if
    // it took the list away.
    RunFrames(30);
    EXPECT_EQ(MainStatus(), UIAnimStatus::IsShow);
}

TEST_F(ScreenFlowTest, InitHidesThePopupsAndIdleWithoutAMenuLoadsTheNextSong) {
    Boot();
    UIAnimation& popup = ShownPopup("AnyPopup");
    int loads = 0;
    // The loader counts and gives no answer, which keeps the game in LoadGame for the check below.
    GameUIManager::stageLoader = [&loads](StagePtr, auto) { ++loads; };
    PopupMes::Show("Not saved", "answer me", "Retry", nullptr, "Close", nullptr, false);
    ASSERT_TRUE(BoxShows("Not saved"));
    GameStateManager::Init();
    EXPECT_EQ(popup.Status(), UIAnimStatus::IsAnimationHide);
    EXPECT_EQ(PopupMes::Status(), UIAnimStatus::IsShow) << "a box that waits for an answer stays";

    // The HyperCasual flow has no menu to stop at, so entering Idle goes on to load a song: the
    // state ends as LoadGame after a single call of the loader.
    DataManager::GameConfig()->SetGameFlow(GameMode::HyperCasual);
    GameStateManager::Idle(true);
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::LoadGame);
    EXPECT_EQ(loads, 1);
}

// --- a stage that will not load ---------------------------------------------------------

TEST_F(ScreenFlowTest, ALoadFailureOffersAnotherTryOrTheWayBack) {
    Boot();
    // Each case gives the loader's answer and the box it must lead to. The title carries a number
    // for the status, so NotFound reads "Error #4" and Fail reads "Error #-1".
    struct Case {
        const char* name;
        FileStatus status;
        const char* error;
        const char* title;
        const char* message;
        const char* cancel;
        const char* toast;
    };
    const Case cases[] = {
        {"no internet", FileStatus::NoInternet, "offline", "No internet",
         "Try reconnecting to Wi-Fi Networks \n or \n Mobile Data Networks \n to download content game", "Later", ""},
        {"an error", FileStatus::NotFound, "Track not found", "Error #4", "Track not found", "Feedback",
         "Thanks for your feedback!"},
        // A loader that gives no reason must not leave the player in LoadGame behind nothing.
        {"an error without a reason", FileStatus::Fail, "", "Error #-1", "The song could not be loaded.", "Feedback",
         "Thanks for your feedback!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int loads = 0;
        // The answer comes inside the call itself, before LoadGame has returned. The flow has to
        // cope with a failure that is this quick.
        GameUIManager::stageLoader = [&loads, &c](StagePtr, auto answer) {
            ++loads;
            answer(c.status, c.error);
        };
        GameStateManager::LoadGame();
        ASSERT_TRUE(BoxShows(c.title));
        EXPECT_EQ(PopupMes::instance()->message(), c.message);
        EXPECT_EQ(PopupMes::instance()->confirmLabel(), "Try Again");
        EXPECT_EQ(PopupMes::instance()->cancelLabel(), c.cancel);
        // The back key must not close this box, or the player would be left in LoadGame with
        // nothing to press.
        EXPECT_FALSE(PopupMes::CanHideOnHardwareButtonClick);
        EXPECT_EQ(GameStateManager::CurrentState(), GameState::LoadGame);

        ASSERT_TRUE(PopupMes::PressConfirm());
        // The action behind the button may follow some frames after the press, so the second load
        // is waited for. The loader fails again, which brings the same box back.
        ASSERT_TRUE(RunUntil([&loads] { return loads == 2; }));
        ASSERT_TRUE(BoxShows(c.title)) << "the second try failed as well";

        // Cleared so that the log line looked for below can only come from this cancel and not
        // from an earlier round.
        logLines.clear();
        ASSERT_TRUE(PopupMes::PressCancel());
        ASSERT_TRUE(RunUntil([] { return GameStateManager::CurrentState() == GameState::Idle; }));
        EXPECT_TRUE(HasLog("StateChanged: LoadGame -> None"));
        EXPECT_TRUE(RunUntil([] { return MainStatus() == UIAnimStatus::IsShow; }));
        EXPECT_EQ(UIToast::CurrentText(), c.toast);
        // Going back must not start a third load.
        EXPECT_EQ(loads, 2);
    }
}

TEST_F(ScreenFlowTest, WithoutAMenuAFailedSongGivesWayToAnotherPlayedOne) {
    Boot();
    auto& stages = *DataManager::StageDatas();
    ASSERT_GE(stages.list.size(), 3u);
    // Picked by the failed song's index among the played ones, it would be itself.
    stages.list[0]->totalPlay = 2;
    // Two played songs, of which the one at index 0 is current and fails. That leaves index 2 as
    // the only right choice.
    stages.list[2]->totalPlay = 1;
    stages.SetCurrent(stages.list[0]);
    DataManager::GameConfig()->SetGameFlow(GameMode::HyperCasual);
    std::vector<std::string> loaded;
    GameUIManager::stageLoader = [&loaded](StagePtr stage, auto answer) {
        loaded.push_back(stage->id);
        // Only the first load is answered. The second stays open, so the game rests on the newly
        // chosen song while it is checked.
        if (loaded.size() == 1) answer(FileStatus::NoInternet, "offline");
    };
    GameStateManager::LoadGame();
    ASSERT_TRUE(BoxShows("No internet"));
    ASSERT_TRUE(PopupMes::PressCancel());
    ASSERT_TRUE(RunUntil([&loaded] { return loaded.size() == 2; }));
    EXPECT_EQ(loaded[1], stages.list[2]->id) << "another played song, never the one that failed";
    EXPECT_EQ(DataManager::CurrentStage(), stages.list[2]);
    EXPECT_FALSE(engine::Application::Instance().quitRequested());
}

// A first start offline: trying the same song again and again is no way out.
TEST_F(ScreenFlowTest, WithoutAMenuOrAnotherPlayedSongAFailureOffersToQuit) {
    // With 0 no song has been played; with 3 the failed song is the only played one. Neither
    // leaves another to turn to, so both must offer to quit.
    for (const int playedBefore : {0, 3}) {
        SCOPED_TRACE(playedBefore);
        // The first round ends with a quit request, so the second needs a new game. The assertion
        // after Boot makes sure that the request did not carry over.
        TearDown();
        SetUp();
        Boot();
        ASSERT_FALSE(engine::Application::Instance().quitRequested());
        DataManager::GameConfig()->SetGameFlow(GameMode::HyperCasual);
        DataManager::CurrentStage()->totalPlay = playedBefore;
        int loads = 0;
        GameUIManager::stageLoader = [&loads](StagePtr, auto answer) {
            ++loads;
            answer(FileStatus::NoInternet, "offline");
        };
        GameStateManager::LoadGame();
        ASSERT_TRUE(BoxShows("No internet"));
        EXPECT_EQ(PopupMes::instance()->cancelLabel(), "Quit");
        ASSERT_TRUE(PopupMes::PressCancel());
        ASSERT_TRUE(RunUntil([] { return engine::Application::Instance().quitRequested(); }, 120));
        // The failed song was not tried again on the way out.
        EXPECT_EQ(loads, 1);
    }
}

TEST_F(ScreenFlowTest, InDeveloperModeTheChoiceIsFollowedByTheErrorToShare) {
    Boot();
    DebugMode::isDebugMode = true;
    GameUIManager::stageLoader = [](StagePtr, auto answer) { answer(FileStatus::TimeOut, "Init game time out"); };
    GameStateManager::LoadGame();
    ASSERT_TRUE(BoxShows("Error #2"));
    EXPECT_EQ(PopupMes::instance()->cancelLabel(), "Feedback") << "the player's choice comes first";
    ASSERT_TRUE(PopupMes::PressCancel());
    // Both boxes bear the title "Error #2", so the wait goes by the confirm label: "Try Again" on
    // the first, "Okie" on the second.
    ASSERT_TRUE(RunUntil([] {
        return PopupMes::Status() == UIAnimStatus::IsShow && PopupMes::instance()->confirmLabel() == "Okie";
    }));
    EXPECT_EQ(PopupMes::instance()->title(), "Error #2");
    EXPECT_EQ(PopupMes::instance()->cancelLabel(), "Share");
    EXPECT_TRUE(PopupMes::CanHideOnHardwareButtonClick);
    // Taken before the share is pressed, so the expected text names the song that failed.
    const std::string stage = DataManager::CurrentStage()->name;
    std::string shared;
    // The hook catches the text that would go to the clipboard. It writes to a local of this test,
    // so it must not be called once the test is over.
    sdk::Share::SetClipboardHook([&shared](const std::string& text) { shared = text; });
    ASSERT_TRUE(PopupMes::PressCancel());
    RunFrames(30);
    EXPECT_EQ(shared, stage + " Easy Init game time out") << "the share carries the song and the error";
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::Idle);
}

// --- the rating request -------------------------------------------------------------------

TEST_F(ScreenFlowTest, TwoThreeStarSongsAskForARatingOnceAndMoveTheMarkToFour) {
    Boot();
    auto& stages = *DataManager::StageDatas();
    int shows = 0;
    GameUIManager::Callback onRate, onHide;
    // Stands in for the popup and keeps both callbacks, so the test can close it or rate at a
    // moment of its own choosing.
    GameUIManager::showRatePopup = [&](GameUIManager::Callback rate, GameUIManager::Callback hide) {
        ++shows;
        onRate = std::move(rate);
        onHide = std::move(hide);
    };
    // Starts at -1, because 0 is the value expected later and must differ from a form that was not
    // opened.
    int feedbackStars = -1;
    GameUIManager::showFeedback = [&feedbackStars](int star) { feedbackStars = star; };

    stages.list[0]->star = 3;
    GameUIManager::CheckRateToShow(false);
    EXPECT_EQ(GameUIManager::Song3StarsToShow(), 2) << "one three-star song is not enough";
    stages.list[1]->star = 3;
    GameUIManager::CheckRateToShow(false);
    // The mark has moved to 4 and is stored before the popup has appeared.
    EXPECT_EQ(engine::Preferences::GetInt("song3StarsToShow", 0), 4);
    EXPECT_EQ(UIToast::toastType, ToastType::Loading);
    // 0.4 s is short of the half second and 0.4 + 0.2 = 0.6 s is past it, so the two checks
    // enclose the delay.
    RunSeconds(0.4);
    EXPECT_EQ(shows, 0) << "the popup waits half a second";
    RunSeconds(0.2);
    EXPECT_EQ(shows, 1);
    // Four songs now reach the new mark of 4, so only the limit of one request a run keeps the
    // popup away. The mark stays at 4 and is not used up.
    stages.list[2]->star = 3;
    stages.list[3]->star = 3;
    GameUIManager::CheckRateToShow(false);
    RunSeconds(1.0);
    EXPECT_EQ(shows, 1) << "once a run";
    EXPECT_EQ(GameUIManager::Song3StarsToShow(), 4);

    onHide();
    EXPECT_EQ(feedbackStars, 0) << "closing without a rating opens the feedback form";
    GameUIManager::CheckRateToShow(true);
    // No time has run since the call, so a forced request skips the half-second wait as well as
    // the limit.
    EXPECT_EQ(shows, 2) << "a forced request always shows";
    onRate();
    // -1 stands for no further asking, here because the player has rated.
    EXPECT_EQ(GameUIManager::Song3StarsToShow(), -1);
    EXPECT_EQ(UIToast::CurrentText(), "Thanks for you rating!");
}

TEST_F(ScreenFlowTest, AtFourThreeStarSongsTheLastRequestEndsTheAsking) {
    // Set before Boot, so the start finds a player who has already been asked at two songs.
    engine::Preferences::SetInt("song3StarsToShow", 4);
    Boot();
    int shows = 0;
    GameUIManager::showRatePopup = [&shows](auto, auto) { ++shows; };
    for (int i = 0; i < 4; ++i) DataManager::StageDatas()->list[i]->star = 3;
    GameUIManager::CheckRateToShow(false);
    RunSeconds(0.6);
    EXPECT_EQ(shows, 1);
    // After the mark of 4 there is no next one: the request itself ends the asking, even though
    // nobody rated.
    EXPECT_EQ(GameUIManager::Song3StarsToShow(), -1);
}

TEST_F(ScreenFlowTest, APlayerWhoRatedIsNotAsked) {
    engine::Preferences::SetInt("isRated", 1);
    Boot();
    int shows = 0;
    GameUIManager::showRatePopup = [&shows](auto, auto) { ++shows; };
    // Two songs reach the mark of 2, so the stored rating is the only thing that can hold the
    // request back. The mark is then left as it was.
    for (int i = 0; i < 2; ++i) DataManager::StageDatas()->list[i]->star = 3;
    GameUIManager::CheckRateToShow(false);
    RunSeconds(0.6);
    EXPECT_EQ(shows, 0);
    EXPECT_EQ(GameUIManager::Song3StarsToShow(), 2);
}

// --- away and back -------------------------------------------------------------------------

TEST_F(ScreenFlowTest, GoingAwayLeavesRemindersAndComingBackCancelsThem) {
    Boot();
    auto& stages = *DataManager::StageDatas();
    // With no song left to unlock there is nothing to offer as a gift, and just the two general
    // reminders remain.
    for (const auto& stage : stages.list) stage->isUnlocked = true;
    engine::Application::Instance().NotifyPause(true);
    EXPECT_EQ(Titles(notifications->scheduled),
              (std::vector<std::string>{"😎 Ding... doong...!", "🎶 Let's music...!"}));
    // Fatal, because the entries are read by index below.
    ASSERT_EQ(notifications->scheduled.size(), 2u);
    EXPECT_EQ(notifications->scheduled[0].text, "Someone send you the gift with love!");
    EXPECT_EQ(notifications->scheduled[0].fireTime, now + 12h);
    EXPECT_EQ(notifications->scheduled[1].text, "Come on! Test your index skill and music skill!");
    EXPECT_EQ(notifications->scheduled[1].fireTime, now + 72h);
    engine::Application::Instance().NotifyPause(false);
    EXPECT_TRUE(notifications->scheduled.empty());

    const auto locked = stages.list[2];
    // Now exactly one song is locked, so the gift reminder has to name it.
    locked->isUnlocked = false;
    engine::Application::Instance().NotifyPause(true);
    ASSERT_EQ(notifications->scheduled.size(), 3u);
    const sdk::LocalNotification& gift = notifications->scheduled[0];
    EXPECT_EQ(gift.title, "🎁 Hey... did you miss something?");
    EXPECT_EQ(gift.text, "Someone send \"" + locked->name + "\" to you!");
    EXPECT_EQ(gift.fireTime, now + 8h);
    // The reminder carries the whole stage as text, in the form the serializer writes.
    EXPECT_EQ(gift.data, SaveSerializer::StageToText(*locked));
    engine::Application::Instance().NotifyPause(false);
    EXPECT_TRUE(notifications->scheduled.empty());

    // A developer need not wait eight hours to see it.
    DebugMode::isDebugMode = true;
    engine::Application::Instance().NotifyPause(true);
    // The three reminders from before plus the test one. It stands second although it is due
    // first, after 15 s: the list follows the order of scheduling and not the fire times.
    ASSERT_EQ(notifications->scheduled.size(), 4u);
    EXPECT_EQ(notifications->scheduled[1].title, "Test");
    EXPECT_EQ(notifications->scheduled[1].text, "\"" + locked->name + "\" unlocked!");
    EXPECT_EQ(notifications->scheduled[1].fireTime, now + 15s);
}
