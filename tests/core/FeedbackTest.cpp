// The feedback bus: gameplay moments and game states reach the components
// that react to them, in order, after their delays in game time, only while
// those components may hear them and never once they are gone.
#include "content/SoundManager.h"
#include "core/FeedbackHandler.h"
#include "core/FeedbackHandlerManager.h"
#include "core/FeedbackListener.h"
#include "core/FeedbackListenerManager.h"
#include "core/FeedbackManager.h"
#include "core/GSFeedbackListener.h"
#include "core/GameStateFeedbackListener.h"
#include "core/GameStateManager.h"
#include "gameplay/EffectManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "tests/support/GameTest.h"
#include "tests/support/HeadlessGameTest.h"

#include <string>
#include <vector>

namespace {

using Heard = std::vector<std::string>;

// Builds a record with just the integer and float set; the other fields keep their defaults.
FeedbackData Data(int i, float f = 0.0f) {
    FeedbackData data;
    data.i = i;
    data.f = f;
    return data;
}

// Gives each test a state manager and a feedback bus on one object, and a list that collects the
// names of raised events in order. No frame is run here, so tests decide themselves when
// components get their first one.
class FeedbackTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        engine::GameObject* root = engine::GameObject::Create("GameManager");
        root->AddComponent<GameStateManager>();
        bus = root->AddComponent<FeedbackManager>();
    }
    void TearDown() override {
        // The time scale is set through a static call and one test brings it to zero, so it goes
        // back to 1 before the next test starts.
        engine::Time::SetTimeScale(1.0f);
        GameTest::TearDown();
    }

    // Records name into heard whenever event is raised.
    void Record(FeedbackStateEvent& event, const std::string& name) {
        // The name is captured by value because the callback outlives this call. The event
        // reference is used only to subscribe.
        event.AddForever([this, name] { heard.push_back(name); });
    }
    void RecordBus() {
        // Each announcement adds the same word whatever its state, which lets tests check how
        // often the bus spoke and where it falls among other events.
        FeedbackManager::onFeedbackListener.AddForever([this](FeedbackState) { heard.push_back("bus"); });
    }

    // Owned by the GameManager object, so it must not be used once a test has destroyed that
    // object.
    FeedbackManager* bus = nullptr;
    Heard heard;
};

// Pairs a sent state with the one event expected from it; nullptr means that no event may be
// raised.
struct StateCase {
    FeedbackState state;
    const char* event;
};

TEST_F(FeedbackTest, ListenerManagerRaisesTheEventOfEachGameplayMoment) {
    auto* actions = engine::GameObject::Create("Actions")->AddComponent<FeedbackListenerManager>();
    const std::pair<FeedbackStateEvent*, const char*> events[] = {
        {&actions->OnActionHit, "Hit"},         {&actions->OnActionPerfect, "Perfect"},
        {&actions->OnActionNormal, "Normal"},   {&actions->OnActionMiss, "Miss"},
        {&actions->OnInRange, "InRange"},       {&actions->OnCheckpoint_1, "Checkpoint1"},
        {&actions->OnCheckpoint_2, "Checkpoint2"}, {&actions->OnCheckpoint_3, "Checkpoint3"},
        {&actions->OnEndOfCombo, "EndOfCombo"},
    };
    // All nine events are recorded, so a state that raised a wrong or an additional event would
    // show up in the comparison below.
    for (const auto& [event, name] : events) Record(*event, name);
    // The component exists but has not had a frame yet, so this hit passes unheard. The same state
    // is sent again in the table, where it does arrive.
    FeedbackManager::Send(FeedbackState::ActionHit);
    EXPECT_TRUE(heard.empty()) << "it listens from its first frame";
    RunFrames(1);

    // Start, End and EndOfCombo expect silence, the last one even though OnEndOfCombo is being
    // recorded.
    const StateCase cases[] = {
        {FeedbackState::Start, nullptr},           {FeedbackState::End, nullptr},
        {FeedbackState::ActionPerfect, "Perfect"}, {FeedbackState::ActionNormal, "Normal"},
        {FeedbackState::ActionMiss, "Miss"},       {FeedbackState::InRange, "InRange"},
        {FeedbackState::Checkpoint_1, "Checkpoint1"}, {FeedbackState::Checkpoint_2, "Checkpoint2"},
        {FeedbackState::Checkpoint_3, "Checkpoint3"}, {FeedbackState::ActionHit, "Hit"},
        {FeedbackState::EndOfCombo, nullptr},
    };
    for (const StateCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state));
        heard.clear();
        FeedbackManager::Send(c.state);
        // The full list is compared: a case with a name needs exactly that one entry, a case with
        // nullptr needs an empty list.
        EXPECT_EQ(heard, c.event ? Heard{c.event} : Heard{});
    }
}

struct GameStateCase {
    GameState state;
    const char* event;
};

// Covers the mapping from game states to events in two ways: first by raising the state event
// directly for each row, then through the real setters of the state manager.
TEST_F(FeedbackTest, StateListenerRaisesTheEventOfEachAnnouncedState) {
    auto* states = engine::GameObject::Create("States")->AddComponent<GSFeedbackListener>();
    const std::pair<FeedbackStateEvent*, const char*> events[] = {
        {&states->OnNone, "None"},       {&states->OnIdle, "Idle"},       {&states->OnShop, "Shop"},
        {&states->OnInit, "Init"},       {&states->OnReady, "Ready"},     {&states->OnPlay, "Play"},
        {&states->OnPause, "Pause"},     {&states->OnRestart, "Restart"}, {&states->OnReborn, "Reborn"},
        {&states->OnGameOver, "GameOver"}, {&states->OnComplete, "Complete"}, {&states->OnNext, "Next"},
    };
    for (const auto& [event, name] : events) Record(*event, name);
    RunFrames(1);

    // Both reborn states share one event. LoadData, LoadGame, the two waiting states and Tutorial
    // have none and must stay silent.
    const GameStateCase cases[] = {
        {GameState::None, "None"},
        {GameState::LoadData, nullptr},
        {GameState::Idle, "Idle"},
        {GameState::LoadGame, nullptr},
        {GameState::Init, "Init"},
        {GameState::Ready, "Ready"},
        {GameState::Play, "Play"},
        {GameState::Pause, "Pause"},
        {GameState::RebornContinue, "Reborn"},
        {GameState::RebornCheckPoint, "Reborn"},
        {GameState::WaitGameOver, nullptr},
        {GameState::GameOver, "GameOver"},
        {GameState::WaitComplete, nullptr},
        {GameState::Complete, "Complete"},
        {GameState::Restart, "Restart"},
        {GameState::Next, "Next"},
        {GameState::Tutorial, nullptr},
        {GameState::Shop, "Shop"},
    };
    for (const GameStateCase& c : cases) {
        SCOPED_TRACE(ToString(c.state));
        heard.clear();
        // Invoking the event directly bypasses the setters and their check for equal values, so
        // each row is announced whatever the manager's current state is.
        GameStateManager::OnStateChanged.Invoke(c.state, GameState::None);
        EXPECT_EQ(heard, c.event ? Heard{c.event} : Heard{});
    }

    // Through the state manager: a resume from a pause is a Play again.
    heard.clear();
    GameStateManager::Play();
    GameStateManager::Pause();
    GameStateManager::Play();
    EXPECT_EQ(heard, (Heard{"Play", "Pause", "Play"}));
}

TEST_F(FeedbackTest, RecordsAreTakenOldestFirstAndEachQueueKeepsOnlyTheNewest) {
    RecordBus();
    // Six more than a queue can hold. With records numbered from 0, numbers 0 to 5 are pushed out
    // and 6 to extra - 1 remain.
    const auto extra = static_cast<int>(FeedbackManager::MaxQueuedData) + 6;
    for (int i = 0; i < extra; ++i) FeedbackManager::Send(FeedbackState::Checkpoint_2, Data(i, 0.5f * static_cast<float>(i)));
    EXPECT_EQ(heard.size(), static_cast<std::size_t>(extra)) << "every record is announced";
    // The limit applies to what is stored, not to what is announced: the bus was heard extra
    // times, yet only MaxQueuedData records are left.
    EXPECT_EQ(bus->feedbackDatas[FeedbackState::Checkpoint_2].size(), FeedbackManager::MaxQueuedData);

    const FeedbackData oldest = FeedbackManager::GetData(FeedbackState::Checkpoint_2);
    EXPECT_EQ(oldest.i, 6) << "the six oldest gave way";
    // Each record carries half its number, so record 6 has 0.5 * 6 = 3.0. This shows that both
    // fields belong to the same record.
    EXPECT_FLOAT_EQ(oldest.f, 3.0f);
    EXPECT_EQ(FeedbackManager::GetData(FeedbackState::Checkpoint_2).i, 7);
    // Records 6 and 7 are already taken, so this loop removes 8 to extra - 1 and leaves the queue
    // empty.
    for (int i = 8; i < extra; ++i) FeedbackManager::GetData(FeedbackState::Checkpoint_2);

    // One queue has been drained and the other never received a record. Both must answer with a
    // default record instead of failing.
    for (FeedbackState empty : {FeedbackState::Checkpoint_2, FeedbackState::Checkpoint_3}) {
        const FeedbackData none = FeedbackManager::GetData(empty);
        EXPECT_EQ(none.i, 0);
        EXPECT_EQ(none.f, 0.0f);
        EXPECT_EQ(none.v3, glm::vec3(0.0f));
        EXPECT_EQ(none.Tf(), nullptr);
    }
}

TEST_F(FeedbackTest, DelayedCallsWaitGameTimeAndStandStillAtTimeScaleZero) {
    // The ready-made waits and one that is not.
    for (float delay : {0.1f, 0.2f, 0.5f, 1.0f, 0.3f}) {
        SCOPED_TRACE(delay);
        int calls = 0;
        FeedbackManager::DelayCall(delay, [&calls] { ++calls; });
        // Stops 0.05 s before the call is due; the next run ends 0.05 s after it. For a delay of
        // 0.3 the checks fall at 0.25 s and 0.35 s. The call has run before the local counter it
        // refers to goes out of scope.
        RunSeconds(delay - 0.05);
        EXPECT_EQ(calls, 0);
        RunSeconds(0.1);
        EXPECT_EQ(calls, 1);
    }

    int calls = 0;
    FeedbackManager::DelayCall(0.0f, [&calls] { ++calls; });
    // A negative delay is treated like zero, so both calls have run before DelayCall returns,
    // without a frame in between.
    FeedbackManager::DelayCall(-1.0f, [&calls] { ++calls; });
    EXPECT_EQ(calls, 2) << "no delay runs at once";
    // An empty callback must be accepted on both paths, the immediate one here and the waiting one
    // on the next line.
    FeedbackManager::DelayCall(0.0f, nullptr);
    FeedbackManager::DelayCall(0.2f, nullptr);

    // Scheduled before time stops. The two seconds at scale zero add no game time, so the full 0.2
    // s is still to wait afterwards and the 0.25 s run completes it.
    FeedbackManager::DelayCall(0.2f, [&calls] { ++calls; });
    engine::Time::SetTimeScale(0.0f);
    RunSeconds(2.0);
    EXPECT_EQ(calls, 2) << "held while the game is paused";
    engine::Time::SetTimeScale(1.0f);
    RunSeconds(0.25);
    EXPECT_EQ(calls, 3);
}

// Separates what needs the manager component from what works through static members alone. Waiting
// calls and stored records need it; immediate calls and announcements do not.
TEST_F(FeedbackTest, WithoutTheManagerDelayedCallsAndRecordsAreDroppedAndMomentsStillAnnounced) {
    int calls = 0;
    FeedbackManager::DelayCall(0.5f, [&calls] { ++calls; });
    // Destroyed while a call is still waiting. One second is well past its 0.5 s, so a count of
    // zero means it was dropped and not merely late.
    engine::Object::Destroy(&bus->gameObject());
    RunSeconds(1.0);
    EXPECT_EQ(calls, 0) << "delays end with the manager";

    RecordBus();
    FeedbackManager::DelayCall(0.1f, [&calls] { ++calls; });
    FeedbackManager::Send(FeedbackState::InRange, Data(4));
    RunSeconds(0.5);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(heard, Heard{"bus"});
    // The record was sent with 4, so reading 0 shows that it was announced but not stored.
    EXPECT_EQ(FeedbackManager::GetData(FeedbackState::InRange).i, 0);
    // A zero delay needs no waiting and therefore still runs, which makes this the first call to
    // be counted.
    FeedbackManager::DelayCall(0.0f, [&calls] { ++calls; });
    EXPECT_EQ(calls, 1);
}

TEST_F(FeedbackTest, ListenerHearsItsStateOnlyWhileEnabledAndAfterItsDelay) {
    auto* listener = engine::GameObject::Create("Listener")->AddComponent<FeedbackListener>();
    listener->feedbackState = FeedbackState::ActionMiss;
    listener->delay = 0.2f;
    Record(listener->listenEvents, "Miss");

    FeedbackManager::Send(FeedbackState::ActionPerfect);
    // No frame has run since the listener was added, so it hears from its creation. The delay
    // keeps the list empty until 0.2 s have passed, and the ActionPerfect sent before it adds
    // nothing.
    FeedbackManager::Send(FeedbackState::ActionMiss);
    EXPECT_TRUE(heard.empty());
    RunSeconds(0.3);
    EXPECT_EQ(heard, Heard{"Miss"});

    listener->SetEnabled(false);
    // A moment sent to a disabled listener is lost, not saved up: after enabling, the next send
    // adds a single entry.
    FeedbackManager::Send(FeedbackState::ActionMiss);
    RunSeconds(0.3);
    EXPECT_EQ(heard, Heard{"Miss"});

    listener->SetEnabled(true);
    listener->delay = 0.0f;
    FeedbackManager::Send(FeedbackState::ActionMiss);
    // With the delay back at zero the event is raised inside Send, so no frame is needed before
    // this check.
    EXPECT_EQ(heard, (Heard{"Miss", "Miss"}));
}

// One combination of the enabled flag and the listen-while-disabled flag, with the expected
// outcome; what labels it in failure messages.
struct EnabledCase {
    const char* what;
    bool enabled;
    bool listenningWhileDisable;
    bool raised;
};

TEST_F(FeedbackTest, GameStateListenerRaisesOnItsStateWhileEnabledOrAskedToListenWhileDisabled) {
    const EnabledCase cases[] = {
        {"enabled", true, false, true},
        {"disabled", false, false, false},
        {"disabled but listening", false, true, true},
    };
    for (const EnabledCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous round ends in Complete. Going back to Idle gives each round the same
        // starting state.
        GameStateManager::Idle();
        auto* listener = engine::GameObject::Create("Listener")->AddComponent<GameStateFeedbackListener>();
        listener->gameState = GameState::Complete;
        listener->delay = 0.5f;
        listener->listenningWhileDisable = c.listenningWhileDisable;
        listener->SetEnabled(c.enabled);
        heard.clear();
        Record(listener->listenEvents, "Complete");

        GameStateManager::WaitComplete();
        GameStateManager::Complete();
        RunSeconds(0.4);
        // 0.4 s is short of the 0.5 s delay. The next run brings the total to 0.6 s, so an event
        // that is due has been raised by then.
        EXPECT_TRUE(heard.empty());
        RunSeconds(0.2);
        EXPECT_EQ(heard, c.raised ? Heard{"Complete"} : Heard{});
        // Without this, the listener of one round would still hear Complete in the next and add
        // entries to the shared list.
        engine::Object::Destroy(&listener->gameObject());
        RunFrames(1);
    }
}

TEST_F(FeedbackTest, HandlersRunInComponentOrderBeforeTheBusHearsTheirState) {
    RecordBus();
    engine::GameObject* object = engine::GameObject::Create("Button");
    // A handler for another state sits between the two for ActionHit, so the expected order shows
    // that handlers are both filtered by state and run in the order they were added.
    const std::pair<FeedbackState, const char*> handlers[] = {
        {FeedbackState::ActionHit, "hit a"},
        {FeedbackState::Checkpoint_1, "checkpoint"},
        {FeedbackState::ActionHit, "hit b"},
    };
    for (const auto& [state, name] : handlers) {
        auto* handler = object->AddComponent<FeedbackHandler>();
        handler->feedbackState = state;
        Record(handler->handleEvents, name);
    }
    auto* late = object->AddComponent<FeedbackHandler>();
    late->feedbackState = FeedbackState::ActionHit;
    late->delay = 0.5f;
    Record(late->handleEvents, "hit late");
    auto* manager = object->AddComponent<FeedbackHandlerManager>();

    // The flag decides whether the state also goes to the bus. Both immediate handlers run first,
    // then the bus; the delayed handler is missing here and comes last, after 0.6 s.
    manager->DoFeedback(FeedbackState::ActionHit, true);
    EXPECT_EQ(heard, (Heard{"hit a", "hit b", "bus"}));
    RunSeconds(0.6);
    EXPECT_EQ(heard.back(), "hit late");

    heard.clear();
    // With the flag false the checkpoint handler runs but the bus stays silent and no record is
    // stored. The InRange call is the reverse: no handler matches, yet the bus hears it and keeps
    // its record.
    manager->DoFeedback(FeedbackState::Checkpoint_1, Data(9), false);
    manager->DoFeedback(FeedbackState::InRange, Data(3), true);
    EXPECT_EQ(heard, (Heard{"checkpoint", "bus"}));
    EXPECT_EQ(FeedbackManager::GetData(FeedbackState::Checkpoint_1).i, 0) << "not sent, not kept";
    EXPECT_EQ(FeedbackManager::GetData(FeedbackState::InRange).i, 3);
}

TEST_F(FeedbackTest, DestroyedListenersHearNothingMore) {
    auto* actions = engine::GameObject::Create("Actions")->AddComponent<FeedbackListenerManager>();
    Record(actions->OnActionHit, "hit");
    auto* states = engine::GameObject::Create("States")->AddComponent<GSFeedbackListener>();
    Record(states->OnPlay, "play");
    auto* state = engine::GameObject::Create("State")->AddComponent<GameStateFeedbackListener>();
    state->gameState = GameState::Play;
    // Listening while disabled must not turn into listening after destruction, so the most
    // persistent setting is used here.
    state->listenningWhileDisable = true;
    Record(state->listenEvents, "state play");
    RunFrames(1);
    FeedbackManager::Send(FeedbackState::ActionHit);
    GameStateManager::Play();
    // The state listener hears from its creation, the others from their first frame.
    EXPECT_EQ(heard, (Heard{"hit", "state play", "play"}));

    // The three components have different types, so they are cast to their common base to fit in
    // one list.
    for (engine::Component* gone : {static_cast<engine::Component*>(actions), static_cast<engine::Component*>(states),
                                    static_cast<engine::Component*>(state)})
        engine::Object::Destroy(&gone->gameObject());
    RunFrames(1);
    heard.clear();
    FeedbackManager::Send(FeedbackState::ActionHit);
    // The state is still Play, and setting an equal state is not announced. Pausing first makes
    // the following Play a real change that a leftover listener would hear.
    GameStateManager::Pause();
    GameStateManager::Play();
    EXPECT_TRUE(heard.empty());
    // Silence alone could come from a listener that ignores the call; an empty event shows that
    // the subscriptions themselves are gone.
    EXPECT_TRUE(FeedbackManager::onFeedbackListener.empty());
}

TEST_F(FeedbackTest, AReactionDueAfterItsComponentIsGoneIsDropped) {
    auto* listener = engine::GameObject::Create("Listener")->AddComponent<FeedbackListener>();
    listener->feedbackState = FeedbackState::ActionNormal;
    listener->delay = 0.5f;
    Record(listener->listenEvents, "listener");
    auto* state = engine::GameObject::Create("State")->AddComponent<GameStateFeedbackListener>();
    state->gameState = GameState::Ready;
    state->delay = 0.5f;
    Record(state->listenEvents, "state");
    auto* handler = engine::GameObject::Create("Handler")->AddComponent<FeedbackHandler>();
    handler->delay = 0.5f;
    Record(handler->handleEvents, "handler");

    // Three reactions are now pending, each 0.5 s away: one through the bus, one through the state
    // manager and one by calling the handler directly.
    FeedbackManager::Send(FeedbackState::ActionNormal);
    GameStateManager::Ready();
    handler->Handle();
    for (engine::Component* gone : {static_cast<engine::Component*>(listener), static_cast<engine::Component*>(state),
                                    static_cast<engine::Component*>(handler)})
        engine::Object::Destroy(&gone->gameObject());
    // Runs to twice the delay, so a reaction that had survived its component would have been
    // raised by now.
    RunSeconds(1.0);
    EXPECT_TRUE(heard.empty());
}

// The start scene as the program runs it: the run's judged hits reach the
// particle effects through the bus, and the end of the run is heard.
class FeedbackRunTest : public HeadlessGameTest {};

TEST_F(FeedbackRunTest, ARunSendsItsHitsToTheBoundEffectsAndItsEndPlaysTheEndSound) {
    LoadStageToReady("sunrise_run", LevelMode::Easy);
    // Stops the test here if the scene has no bus, since the counts below would mean nothing
    // without it.
    ASSERT_NE(FeedbackManager::instance(), nullptr);
    int perfect = 0;
    // Counts perfect hits independently of the effects, giving a second number to compare the
    // effect count with.
    FeedbackManager::onFeedbackListener.AddForever([&perfect](FeedbackState fs) {
        if (fs == FeedbackState::ActionPerfect) ++perfect;
    });
    // True as soon as one pooled sound is playing. Pool entries may have no source, so that is
    // checked before it is used.
    const auto sounding = [] {
        for (const SoundManager::SoundObj& pooled : SoundManager::soundObjList)
            if (pooled.aSource && pooled.aSource->source().isPlaying()) return true;
        return false;
    };
    GameStateManager::Play();
    ASSERT_TRUE(RunUntil([] { return GameStateManager::CurrentState() == GameState::WaitComplete; }, 60 * 600));
    // Requires at least one perfect hit; otherwise the equality below would also hold as 0 == 0.
    EXPECT_GT(perfect, 0);
    EXPECT_EQ(EffectManager::perfectCount, perfect) << "every perfect hit on the road shows its effect once";
    RunSeconds(1.0);
    // The run has finished but Complete has not been reached. Silence at this point means that a
    // sound heard after Complete belongs to the end of the run.
    EXPECT_FALSE(sounding()) << "nothing else sounds while the end waits";
    ASSERT_TRUE(RunUntil([] { return GameStateManager::CurrentState() == GameState::Complete; }));
    RunFrames(5);
    EXPECT_TRUE(sounding());
}

}  // namespace
