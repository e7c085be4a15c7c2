/*
 * Checks when components get their callbacks: on creation, on switching, through the stages of a
 * frame and at teardown. The tests build objects with small components that write to the fixture's
 * journal, run frames or switch and destroy things, then usually compare the whole journal, so a
 * missing, extra or misplaced callback shows. Creation and switching write at once, while first,
 * frame and late entries come from Frames, which is why several tests clear the journal after the
 * setup or after a first frame. The journal belongs to the fixture and outlives the components,
 * which hold only a pointer to it.
 */
#include "EngineTestKit.h"

#include "platform/engine/Scene.h"

#include <algorithm>
#include <stdexcept>

using namespace engine;
using enginetest::Journal;
using enginetest::Probe;

namespace {

class LifecycleTest : public enginetest::EngineTest {};

class Thrower : public Component {
protected:
    void OnFrame() override { throw std::runtime_error("boom"); }
};

// Adds a Probe to another object during its own first update.
class Spawner : public Component {
public:
    explicit Spawner(Journal& journal) : journal_(&journal) {}

protected:
    void OnFrame() override {
        if (spawned_) return;
        spawned_ = true;
        GameObject::Create("late")->AddComponent<Probe>(*journal_, "L");
    }

private:
    Journal* journal_;
    bool spawned_ = false;
};

TEST_F(LifecycleTest, CallbacksRunInCreationOrderAcrossObjects) {
    GameObject* first = GameObject::Create("first");
    GameObject* second = GameObject::Create("second");
    second->AddComponent<Probe>(journal, "A");
    // The components go to the two objects by turns, so creation order A, B, C differs from the
    // order by object, which would put B first.
    first->AddComponent<Probe>(journal, "B");
    second->AddComponent<Probe>(journal, "C");
    Frames(2);
    // Each stage runs through all components before the next begins, and first entries appear in
    // the first frame only.
    const Journal expected = {"A:created", "A:enabled", "B:created", "B:enabled", "C:created", "C:enabled",
                              "A:first",   "B:first",   "C:first",   "A:frame",   "B:frame",   "C:frame",
                              "A:late",    "B:late",    "C:late",    "A:frame",   "B:frame",   "C:frame",
                              "A:late",    "B:late",    "C:late"};
    EXPECT_EQ(journal, expected);
}

TEST_F(LifecycleTest, InactiveObjectDefersCreatedUntilFirstActivation) {
    GameObject* object = GameObject::Create("sleeper");
    object->SetActive(false);
    object->AddComponent<Probe>(journal, "P");
    Frames(1);
    EXPECT_TRUE(journal.empty());

    // Three switches before any frame: created comes once, enabled twice, and first waits for the
    // frame below.
    object->SetActive(true);
    object->SetActive(false);
    object->SetActive(true);
    Frames(1);
    const Journal expected = {"P:created", "P:enabled", "P:disabled", "P:enabled", "P:first", "P:frame", "P:late"};
    EXPECT_EQ(journal, expected);
}

TEST_F(LifecycleTest, DisabledComponentSkipsUpdatesAndStartsWhenItFirstTakesPart) {
    auto* probe = GameObject::Create("o")->AddComponent<Probe>(journal, "P");
    // Created and enabled were written on adding, so this writes disabled, and the frame that
    // follows adds nothing.
    probe->SetEnabled(false);
    Frames(1);
    probe->SetEnabled(true);
    Frames(1);
    const Journal expected = {"P:created", "P:enabled", "P:disabled", "P:enabled", "P:first", "P:frame", "P:late"};
    EXPECT_EQ(journal, expected);
    EXPECT_TRUE(probe->isActiveAndEnabled());
}

TEST_F(LifecycleTest, ParentDeactivationDisablesChildrenWithoutRecreating) {
    GameObject* parent = GameObject::Create("parent");
    GameObject* child = GameObject::Create("child", &parent->transform());
    child->AddComponent<Probe>(journal, "C");
    parent->SetActive(false);
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());
    parent->SetActive(true);
    const Journal expected = {"C:created", "C:enabled", "C:disabled", "C:enabled"};
    EXPECT_EQ(journal, expected);
}

TEST_F(LifecycleTest, ReparentingUnderInactiveParentDisables) {
    GameObject* hidden = GameObject::Create("hidden");
    hidden->SetActive(false);
    GameObject* object = GameObject::Create("o");
    object->AddComponent<Probe>(journal, "P");
    object->transform().SetParent(&hidden->transform());
    EXPECT_FALSE(object->activeInHierarchy());
    // Written by SetParent itself, as no frame has run.
    EXPECT_EQ(journal.back(), "P:disabled");
}

TEST_F(LifecycleTest, DeferredDestroyRunsAfterTheFrameWithDisabledThenDestroyed) {
    auto* probe = GameObject::Create("o")->AddComponent<Probe>(journal, "P");
    Frames(1);
    journal.clear();
    Object::Destroy(probe);
    // The marked probe still gets its frame and late calls in the first frame and is ended after
    // them; the second frame shows that nothing more follows.
    Frames(2);
    const Journal expected = {"P:frame", "P:late", "P:disabled", "P:destroyed"};
    EXPECT_EQ(journal, expected);
}

TEST_F(LifecycleTest, NeverCreatedComponentGetsNoDestroyed) {
    GameObject* object = GameObject::Create("o");
    object->SetActive(false);
    object->AddComponent<Probe>(journal, "P");
    Object::DestroyImmediate(object);
    // Without created there is also no disabled, so not even destruction leaves an entry.
    EXPECT_TRUE(journal.empty());
}

TEST_F(LifecycleTest, PauseAndQuitReachEveryComponentInOrderAndQuitOnlyOnce) {
    GameObject::Create("a")->AddComponent<Probe>(journal, "A");
    GameObject::Create("b")->AddComponent<Probe>(journal, "B");
    journal.clear();
    Application& app = Application::Instance();
    app.NotifyPause(true);
    app.NotifyPause(false);
    app.RequestQuit();
    app.RequestQuit();
    const Journal expected = {"A:pause", "B:pause", "A:resume", "B:resume", "A:quit", "B:quit"};
    EXPECT_EQ(journal, expected);
    EXPECT_TRUE(app.quitRequested());
    EXPECT_FALSE(app.RunFrame());
}

TEST_F(LifecycleTest, ThrowingCallbackIsLoggedAndTheFrameGoesOn) {
    enginetest::LogCapture log;
    GameObject::Create("bad")->AddComponent<Thrower>();
    GameObject::Create("good")->AddComponent<Probe>(journal, "G");
    Frames(1);
    EXPECT_TRUE(log.Contains("OnFrame of 'bad' threw: boom"));
    // The probe was created after the thrower and late follows the update stage, so this entry
    // shows that both walks went on.
    EXPECT_NE(std::find(journal.begin(), journal.end(), "G:late"), journal.end());
}

// In its update, switches another component's object off or on.
class Switcher : public Component {
public:
    GameObject* target = nullptr;
    bool active = true;

protected:
    void OnFrame() override {
        if (target) target->SetActive(active);
    }
};

// Only a late update: the update walk leaves it out, the late walk does not.
class LateOnly : public Component {
public:
    explicit LateOnly(Journal& journal) : journal_(&journal) {}

protected:
    void OnLateFrame() override { journal_->push_back("Late:late"); }

private:
    Journal* journal_;
};

TEST_F(LifecycleTest, SwitchesMidStageShowAtOnceAndOrderSurvivesReactivation) {
    auto* switcher = GameObject::Create("switcher")->AddComponent<Switcher>();
    GameObject* a = GameObject::Create("a");
    a->AddComponent<Probe>(journal, "A");
    // Created between A and B, so the late walk must go A, Late, B.
    GameObject::Create("late")->AddComponent<LateOnly>(journal);
    GameObject* b = GameObject::Create("b");
    b->AddComponent<Probe>(journal, "B");
    Frames(1);
    journal.clear();

    // Switched off by an earlier component: no update that frame.
    switcher->target = a;
    // The switcher was created first, so A is already off when its turn comes and gets neither
    // frame nor late.
    switcher->active = false;
    Frames(1);
    EXPECT_EQ(journal, (Journal{"A:disabled", "B:frame", "Late:late", "B:late"}));
    journal.clear();

    // Switched back on: its update comes the same frame, before the later B.
    switcher->active = true;
    Frames(1);
    // A is back in its old place rather than behind B, and has no second first entry.
    EXPECT_EQ(journal, (Journal{"A:enabled", "A:frame", "B:frame", "A:late", "Late:late", "B:late"}));
}

// No callbacks of its own: the frame walks leave it out after its first.
class Idle : public Component {};

TEST_F(LifecycleTest, MembersFarApartInALongRegistryKeepTheirTurnsAsTheySwitch) {
    auto* switcher = GameObject::Create("switcher")->AddComponent<Switcher>();
    // Puts count idle components on a single object and returns it, so that destroying the one
    // object removes them all.
    const auto idlers = [](int count) {
        GameObject* holder = GameObject::Create("idle");
        for (int i = 0; i < count; ++i) holder->AddComponent<Idle>();
        return holder;
    };
    // Thousands of idle components apart, past several words of the walks'
    // bits and past the first word of their summary.
    GameObject* gap = idlers(100);
    // Counted from 0 in creation order, the switcher is 0, A is 101, B is 5102 and C is 9103.
    GameObject* a = GameObject::Create("a");
    a->AddComponent<Probe>(journal, "A");
    idlers(5000);
    GameObject::Create("b")->AddComponent<Probe>(journal, "B");
    idlers(4000);
    GameObject* c = GameObject::Create("c");
    c->AddComponent<Probe>(journal, "C");
    Frames(1);
    journal.clear();

    switcher->target = c;
    switcher->active = false;
    Frames(1);
    EXPECT_EQ(journal, (Journal{"C:disabled", "A:frame", "B:frame", "A:late", "B:late"}));
    journal.clear();

    // Renumbered when the gap goes: the turns stay.
    Object::Destroy(gap);
    // active is still false, so this frame switches A off, and the gap, destroyed after the frame,
    // takes 100 components from in front of A.
    switcher->target = a;
    Frames(1);
    // A stays off, since nothing switches it on again; C comes back in the next frame and must
    // still follow B.
    switcher->target = c;
    switcher->active = true;
    journal.clear();
    Frames(1);
    EXPECT_EQ(journal, (Journal{"C:enabled", "B:frame", "C:frame", "B:late", "C:late"}));
}

TEST_F(LifecycleTest, ComponentAddedDuringUpdateStartsNextFrame) {
    GameObject::Create("spawner")->AddComponent<Spawner>(journal);
    Frames(1);
    // AddComponent writes created and enabled at once, but the probe misses both the rest of the
    // update and the late walk of this frame.
    const Journal afterFirst = {"L:created", "L:enabled"};
    EXPECT_EQ(journal, afterFirst);
    Frames(1);
    const Journal afterSecond = {"L:created", "L:enabled", "L:first", "L:frame", "L:late"};
    EXPECT_EQ(journal, afterSecond);
}

// Ends something at once from its OnDisabled: its own object, an ancestor,
// or itself.
class EndsOnDisable : public Component {
public:
    explicit EndsOnDisable(Journal& journal) : journal_(&journal) {}
    Handle<Object> target;

protected:
    void OnDisabled() override {
        // Written before the destruction below, so D:disabled comes ahead of whatever that sets
        // off.
        journal_->push_back("D:disabled");
        Object::DestroyImmediate(target.Get());
    }
    void OnDestroyed() override { journal_->push_back("D:destroyed"); }

private:
    Journal* journal_;
};

// Objects with one component and one child are torn down without a copy of
// their lists: a callback that ends the tree, or takes the component away
// first, must leave no handle alive and no stale entry in the registry.
TEST_F(LifecycleTest, TeardownSurvivesCallbacksThatEndTheTreeOnTheWay) {
    enum Target { kOwnObject, kRoot, kItself };
    struct Case {
        Target target;
        bool destroyComponentFirst;
        Journal expected;
    };
    const Case cases[] = {
        {kOwnObject, false, {"D:disabled", "D:destroyed", "C:disabled", "C:destroyed"}},
        {kRoot, false, {"D:disabled", "D:destroyed", "C:disabled", "C:destroyed"}},
        {kItself, false, {"D:disabled", "D:destroyed", "C:disabled", "C:destroyed"}},
        // The component goes by itself and its OnDisabled ends the tree.
        {kOwnObject, true, {"D:disabled", "C:disabled", "C:destroyed"}},
        {kRoot, true, {"D:disabled", "C:disabled", "C:destroyed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "target " << c.target << (c.destroyComponentFirst ? " alone" : ""));
        journal.clear();
        // Taken anew for each case, so the comparison at the end covers only the objects made
        // here.
        const std::size_t liveBefore = Object::LiveCount();
        GameObject* root = GameObject::Create("root");
        GameObject* middle = GameObject::Create("middle", &root->transform());
        GameObject* leaf = GameObject::Create("leaf", &middle->transform());
        auto* child = leaf->AddComponent<Probe>(journal, "C");
        auto* doomer = middle->AddComponent<EndsOnDisable>(journal);
        // The casts give the branches one type, as neither GameObject nor EndsOnDisable pointers
        // convert to the other.
        doomer->target = c.target == kOwnObject ? static_cast<Object*>(middle)
                         : c.target == kRoot    ? static_cast<Object*>(root)
                                                : static_cast<Object*>(doomer);
        const Handle<GameObject> rootHandle(root), middleHandle(middle), leafHandle(leaf);
        const Handle<Component> doomerHandle(doomer), childHandle(child);
        // Kept only for its address, to look for a stale registry entry; it must not be
        // dereferenced after the teardown.
        const Component* doomerRaw = doomer;
        journal.clear();
        if (c.destroyComponentFirst) Object::DestroyImmediate(doomer);
        // With the component destroyed first and kRoot as target, the root is already gone here;
        // with kOwnObject only middle and what hangs below it went, and the root is still to be
        // destroyed.
        if (rootHandle) Object::DestroyImmediate(root);
        EXPECT_EQ(journal, c.expected);
        EXPECT_FALSE(rootHandle);
        EXPECT_FALSE(middleHandle);
        EXPECT_FALSE(leafHandle);
        EXPECT_FALSE(doomerHandle);
        EXPECT_FALSE(childHandle);
        const auto& registry = Scene::Current().components();
        EXPECT_EQ(std::count(registry.begin(), registry.end(), doomerRaw), 0);
        EXPECT_EQ(Object::LiveCount(), liveBefore);
        // A frame over what is left, so that walks still holding an ended component would meet it
        // before the next case.
        Frames(1);
    }
}

TEST_F(LifecycleTest, ClearDestroysEverythingWithCallbacks) {
    GameObject* root = GameObject::Create("root");
    // C is created before R yet torn down after it: Clear works from the parent down, not in
    // creation order.
    GameObject::Create("child", &root->transform())->AddComponent<Probe>(journal, "C");
    root->AddComponent<Probe>(journal, "R");
    journal.clear();
    Scene::Current().Clear();
    const Journal expected = {"R:disabled", "R:destroyed", "C:disabled", "C:destroyed"};
    EXPECT_EQ(journal, expected);
    EXPECT_EQ(Scene::Current().objectCount(), 0u);
    EXPECT_TRUE(Scene::Current().roots().empty());
}

}  // namespace
