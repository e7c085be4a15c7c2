/*
 * Checks the order in which an object announces a change of state, and a companion that shows
 * another object in one state only. The probe's handler and a listener write into one shared
 * trace, so their order can be compared as a single list. A change runs the handler first and the
 * listeners after it, and a state already held is not announced. The last two tests let the
 * companion follow a probe, first directly and then inside a copied object tree.
 */
#include "gameplay/ObjectActiveByState.h"
#include "gameplay/ObjectBase.h"
#include "platform/engine/GameObject.h"
#include "tests/support/GameTest.h"

#include <string>
#include <vector>

namespace {

// Records its handler calls; optionally moves on to another state inside one.
class Probe : public ObjectBase {
public:
    // Borrowed from the test and used without a null check, so it must be set before the first
    // change of state.
    std::vector<std::string>* trace = nullptr;
    // Left at None, the pair starts no chain: even a change to None would only ask for the state
    // already held.
    ObjectState chainFrom = ObjectState::None;
    ObjectState chainTo = ObjectState::None;

    // The trace pointer is copied too, so a clone writes into the same list as its original until
    // it is given another.
    std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<Probe>(*this); }

protected:
    void Handle_StateChanged(ObjectState value) override {
        trace->push_back("handler " + std::to_string(static_cast<int>(value)));
        if (value == chainFrom) SetState(chainTo);
    }
};

class ObjectBaseTest : public GameTest {
protected:
    std::vector<std::string> trace;
    Probe* probe = nullptr;

    void SetUp() override {
        GameTest::SetUp();
        probe = engine::GameObject::Create("probe")->AddComponent<Probe>();
        probe->trace = &trace;
        probe->OnStateChanged.AddForever(
            [this](std::int32_t state) { trace.push_back("listener " + std::to_string(state)); });
    }
};

TEST_F(ObjectBaseTest, HandlerRunsBeforeListenersAndTheSameStateCallsNobody) {
    probe->SetState(ObjectState::Init);
    probe->SetState(ObjectState::Init);
    EXPECT_EQ(trace, (std::vector<std::string>{"handler -3", "listener -3"}));
    // The repeated Init was dropped before it could count as a change; otherwise the last state
    // would now be Init.
    EXPECT_EQ(probe->GetLastState(), ObjectState::None);
}

TEST_F(ObjectBaseTest, NestedChangeCompletesFirstAndListenersSeeTheNewestStateTwice) {
    probe->chainFrom = ObjectState::Init;
    probe->chainTo = ObjectState::Idle;
    probe->SetState(ObjectState::Init);
    // The handler for -3 sets 9, and that inner change runs its handler and listener to the end.
    // Back in the outer change, the listeners are given the state held now, 9, so no listener
    // hears of -3.
    EXPECT_EQ(trace, (std::vector<std::string>{"handler -3", "handler 9", "listener 9", "listener 9"}));
    EXPECT_EQ(probe->State(), ObjectState::Idle);
}

TEST_F(ObjectBaseTest, DisablingResetsToNoneSilentlySoInitIsAnnouncedAgain) {
    probe->SetState(ObjectState::Init);
    trace.clear();
    probe->gameObject().SetActive(false);
    EXPECT_EQ(probe->State(), ObjectState::None);
    EXPECT_TRUE(trace.empty());
    probe->gameObject().SetActive(true);
    probe->SetState(ObjectState::Init);
    EXPECT_EQ(trace, (std::vector<std::string>{"handler -3", "listener -3"}));
}

TEST_F(ObjectBaseTest, ActiveByStateShowsItsObjectOnlyInItsState) {
    engine::GameObject* shown = engine::GameObject::Create("shown");
    engine::GameObject* holder = engine::GameObject::Create("holder");
    // The companion wakes only once it knows which object to watch and which to show.
    holder->SetActive(false);
    auto* companion = holder->AddComponent<ObjectActiveByState>();
    companion->objectBase = probe;
    companion->_sceneObject = shown;
    companion->active = ObjectState::DoAction;
    holder->SetActive(true);
    // The shown object starts switched on, so the first step already proves that it gets hidden.
    // Die comes after DoAction to prove that it is hidden again.
    const std::vector<std::pair<ObjectState, bool>> steps{
        {ObjectState::Init, false}, {ObjectState::Show, false}, {ObjectState::DoAction, true}, {ObjectState::Die, false}};
    for (const auto& [state, visible] : steps) {
        probe->SetState(state);
        EXPECT_EQ(shown->activeSelf(), visible) << static_cast<int>(state);
    }
}

TEST_F(ObjectBaseTest, ActiveByStateInACopyDrivesTheCopysOwnObjects) {
    engine::GameObject* holder = engine::GameObject::Create("templates");
    holder->SetActive(false);
    engine::GameObject* original = engine::GameObject::Create("original", &holder->transform());
    auto* watched = original->AddComponent<Probe>();
    watched->trace = &trace;
    engine::GameObject* flag = engine::GameObject::Create("flag", &original->transform());
    engine::GameObject* shown = engine::GameObject::Create("shown", &flag->transform());
    auto* companion = flag->AddComponent<ObjectActiveByState>();
    // Both references point inside the tree that is copied, so the copy's companion must end up
    // with the copy's probe and object and not with these.
    companion->objectBase = watched;
    companion->_sceneObject = shown;
    // Made without a parent, so the copy is free of the inactive holder and can wake, while the
    // original stays asleep.
    engine::GameObject* copy = engine::GameObject::Instantiate(*original);
    auto* copied = copy->GetComponent<Probe>();
    ASSERT_NE(copied, nullptr);
    copied->trace = &trace;
    engine::Transform* copiedShown = copy->transform().Find("flag/shown");
    ASSERT_NE(copiedShown, nullptr);
    copied->SetState(ObjectState::DoAction);
    EXPECT_TRUE(copiedShown->gameObject().activeSelf());
    copied->SetState(ObjectState::Die);
    EXPECT_FALSE(copiedShown->gameObject().activeSelf());
    EXPECT_TRUE(shown->activeSelf()) << "the template's object is never touched";
}

}  // namespace
