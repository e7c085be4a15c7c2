/*
 * Checks the small base classes that components are built on: two kinds of singleton, the
 * per-frame broadcast, the generic state holder and the template entry. Each test creates its own
 * objects, adds the component under test, runs a few frames and then reads back instances,
 * counters or the log lines collected by the fixture. The frames matter, because destruction and
 * the singleton checks are looked at only after one has run. Small local types stand in where a
 * test needs a singleton or a state enum of its own.
 */
#include "core/BaseSingleton.h"
#include "core/GenericObjectBase.h"
#include "core/ObjectTemplateData.h"
#include "core/UpdateManager.h"
#include "core/Singleton.h"
#include "level/LevelManager.h"
#include "platform/engine/GameObject.h"
#include "tests/support/GameTest.h"

#include <string>
#include <typeinfo>
#include <vector>

namespace {

using ComponentBasesTest = GameTest;

TEST_F(ComponentBasesTest, SecondSingletonDestroysItselfAndTheFirstStays) {
    auto* first = engine::GameObject::Create("LevelA")->AddComponent<LevelManager>();
    // The return value is ignored on purpose: this component is expected to remove itself, so a
    // kept pointer would dangle.
    engine::GameObject::Create("LevelB")->AddComponent<LevelManager>();
    RunFrames(1);
    EXPECT_EQ(LevelManager::Instance(), first);
    EXPECT_TRUE(HasLog("LevelB  LevelA"));
    ASSERT_EQ(errorLines.size(), 1u);
    EXPECT_EQ(errorLines[0], "An instance of this singleton already exists.");
    // Only the duplicate component goes here. The LevelB object is still found, unlike the
    // Singleton case below, where the whole object disappears.
    EXPECT_EQ(engine::GameObject::Find("LevelB")->GetComponent<LevelManager>(), nullptr);
}

TEST_F(ComponentBasesTest, DestroyedSingletonReadsAsNull) {
    auto* object = engine::GameObject::Create("Level");
    object->AddComponent<LevelManager>();
    engine::Object::Destroy(object);
    RunFrames(1);
    EXPECT_EQ(LevelManager::Instance(), nullptr);
}

// The frame broadcast rests while nobody listens: a listener that joins
// later, in any of the ways to join, hears every frame from then on.
TEST_F(ComponentBasesTest, AFrameBroadcastReachesListenersThatJoinLater) {
    engine::GameObject::Create("Updates")->AddComponent<UpdateManager>();
    RunFrames(3);
    int heard = 0;
    engine::Subscription first = UpdateManager::OnUpdate.Add([&](float) { ++heard; });
    RunFrames(2);
    EXPECT_EQ(heard, 2);
    // Assigning an empty subscription drops the only listener, so the two frames that follow leave
    // the count at 2.
    first = {};
    RunFrames(2);
    EXPECT_EQ(heard, 2);
    // No handle is kept for this listener, and it joins after the broadcast has lost its last one.
    // Two more frames take the count from 2 to 4.
    UpdateManager::OnUpdate.AddForever(0, [&](float) { ++heard; });
    RunFrames(2);
    EXPECT_EQ(heard, 4);
}

struct KeptAlive : Singleton<KeptAlive> {};

TEST_F(ComponentBasesTest, SingletonClearsItsRegistrationAndRaisesInstanceSet) {
    int sets = 0;
    auto sub = Singleton<KeptAlive>::InstanceSet.Add([&] { ++sets; });
    auto* a = engine::GameObject::Create("A");
    a->AddComponent<KeptAlive>();
    engine::GameObject::Create("B")->AddComponent<KeptAlive>();
    RunFrames(1);
    // The duplicate on B must not raise the event, so two added components still give one
    // InstanceSet.
    EXPECT_EQ(sets, 1);
    EXPECT_EQ(engine::GameObject::Find("B"), nullptr);  // the second's whole object goes
    EXPECT_TRUE(KeptAlive::s_InstanceExists());
    engine::Object::Destroy(a);
    RunFrames(1);
    EXPECT_FALSE(KeptAlive::s_InstanceExists());
}

struct NeverPlaced : Singleton<NeverPlaced> {};
struct KeptButNested : Singleton<KeptButNested> {
    // Set in the constructor so that the flag is already true when the component is first
    // processed on its nested object.
    KeptButNested() { isDontDestroy = true; }
};

TEST_F(ComponentBasesTest, SingletonWarningsNameTheType) {
    EXPECT_EQ(NeverPlaced::instance(), nullptr);
    auto* root = engine::GameObject::Create("Root");
    engine::GameObject::Create("Nested", &root->transform())->AddComponent<KeptButNested>();
    RunFrames(1);
    // The whole list is compared, so both the order and the absence of other warnings count. The
    // type names come from typeid because their spelling depends on the compiler.
    EXPECT_EQ(warningLines, (std::vector<std::string>{
                                std::string("[Singleton] No instance of ") + typeid(NeverPlaced).name() +
                                    ": was the component added to a scene object?",
                                std::string("[Singleton] Nested of ") + typeid(KeptButNested).name() +
                                    " is not a root object and cannot be kept across scenes",
                            }));
}

enum class Phase { Zero, One, Two };

// Makes the protected LastState readable and records when the handler runs. trace must point to a
// live vector before the first SetState, since the handler dereferences it unchecked.
struct Phased : GenericObjectBase<Phase> {
    std::vector<std::string>* trace = nullptr;
    Phase lastSeenByHandler = Phase::Zero;
    Phase LastStateForTest() const { return LastState; }

protected:
    void Handle_StateChanged(Phase) override {
        trace->push_back("handler");
        lastSeenByHandler = LastState;
    }
};

TEST_F(ComponentBasesTest, GenericStateRaisesListenersBeforeItsHandler) {
    std::vector<std::string> trace;
    auto* phased = engine::GameObject::Create("P")->AddComponent<Phased>();
    phased->trace = &trace;
    // Starts at Two, a value the test never sets, so reading Zero later proves that the listener
    // ran and saw the previous state.
    Phase lastInListener = Phase::Two;
    auto sub = phased->OnStateChanged.Add([&](Phase) {
        trace.push_back("listener");
        lastInListener = phased->LastStateForTest();
    });
    phased->SetState(Phase::One);
    EXPECT_EQ(trace, (std::vector<std::string>{"listener", "handler"}));
    EXPECT_EQ(lastInListener, Phase::Zero);
    phased->SetState(Phase::One);  // equal: nothing
    EXPECT_EQ(trace.size(), 2u);
    // Had the repeated One counted as a change, LastState would have moved on from Zero to One.
    EXPECT_EQ(phased->LastStateForTest(), Phase::Zero);
}

TEST_F(ComponentBasesTest, TemplateEntryWithoutTemplateIsNamedNone) {
    ObjectTemplateData<int> empty(7, nullptr);
    EXPECT_EQ(empty.name, "None");
    auto* object = engine::GameObject::Create("Tile_A");
    ObjectTemplateData<int> named(3, object);
    EXPECT_EQ(named.name, "Tile_A");
    EXPECT_EQ(named.template_.Get(), object);
}

}  // namespace
