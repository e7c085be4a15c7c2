/*
 * Runs whole application frames on scripted touches and checks which targets the EventSystem
 * calls, in what order and with what data. A test queues one touch list through Frame, the loop
 * polls it from TouchBackend, and the EventSystem routes it to RecordingTargets, which write to a
 * journal shared with the fixture. The selected object is checked beside the journal, since a
 * press can change the selection without calling a target. The last test leaves the loop out and
 * checks the rectangle arithmetic directly.
 */
#include "platform/engine/Application.h"
#include "platform/engine/Backend.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/StaticReset.h"
#include "platform/input/EventSystem.h"
#include "platform/input/EventTrigger.h"
#include "platform/input/Input.h"
#include "platform/input/Screen.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

using namespace engine;

namespace {

using Journal = std::vector<std::string>;

// Hands the loop one prepared touch list per frame.
class TouchBackend : public Backend {
public:
    double NextFrameDelta() override { return 1.0 / 60.0; }
    // With nothing queued the frame is left as the loop passed it; a queued empty list instead
    // sets the touches to none, which is how a test makes a finger vanish.
    void PollInput(InputFrame& frame) override {
        if (frames.empty()) return;
        frame.touches = frames.front();
        frames.pop_front();
    }
    bool IsHeadless() const override { return true; }

    std::deque<std::vector<Touch>> frames;
};

// Writes every pointer event it hears, prefixed by its object's name.
class RecordingTarget : public EventTrigger {
public:
    Journal* journal = nullptr;
    // Filled in step with the journal, so while a single target writes there, seen[i] holds the
    // data of journal entry i.
    std::vector<PointerEventData> seen;

    void OnPointerDown(const PointerEventData& d) override { Note("down", d); }
    void OnPointerUp(const PointerEventData& d) override { Note("up", d); }
    void OnBeginDrag(const PointerEventData& d) override { Note("begin", d); }
    void OnDrag(const PointerEventData& d) override { Note("drag", d); }
    void OnEndDrag(const PointerEventData& d) override { Note("end", d); }

private:
    void Note(const char* what, const PointerEventData& d) {
        seen.push_back(d);
        if (journal != nullptr) journal->push_back(gameObject().name() + ":" + what);
    }
};

class FrameRecorder : public Component {
public:
    Journal* journal = nullptr;

protected:
    // Has no null check, unlike RecordingTarget, so journal must be set before the first frame
    // runs.
    void OnFrame() override { journal->push_back("update"); }
};

// The delta is left at zero, so deltas checked in these tests have to come from positions the
// EventSystem remembers between frames.
Touch At(TouchPhase phase, glm::vec2 position, int finger = 0) { return Touch{finger, position, {}, phase}; }

class EventSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The application, the screen size and the current EventSystem are reached through static
        // calls, so state left by an earlier test is cleared before this one's is set up.
        StaticReset::ResetAll();
        Screen::SetSize(1000, 2000);
        auto made = std::make_unique<TouchBackend>();
        // The raw pointer is taken before ownership moves to the application; Frame uses it later
        // to queue touches.
        backend = made.get();
        Application::Instance().SetBackend(std::move(made));
        system = GameObject::Create("EventSystem")->AddComponent<EventSystem>();
    }
    void TearDown() override { StaticReset::ResetAll(); }

    RecordingTarget* Target(const std::string& name, glm::vec4 rect = {0, 0, 1, 1}, int order = 0) {
        auto* target = GameObject::Create(name)->AddComponent<RecordingTarget>();
        target->rect = rect;
        target->sortOrder = order;
        target->journal = &journal;
        return target;
    }
    // One call is one frame: the list is queued and consumed by the RunFrame that follows, so the
    // queue does not build up between calls.
    void Frame(std::vector<Touch> touches) {
        backend->frames.push_back(std::move(touches));
        Application::Instance().RunFrame();
    }
    // An empty string stands for no selection, which lets a failed comparison print names instead
    // of pointers.
    std::string Selected() const {
        GameObject* object = system->currentSelectedGameObject();
        return object != nullptr ? object->name() : "";
    }

    TouchBackend* backend = nullptr;
    EventSystem* system = nullptr;
    Journal journal;
};

TEST_F(EventSystemTest, PressGoesToTheTopmostTargetUnderThePoint) {
    struct Case {
        glm::vec2 point;
        std::string expected;
    };
    Target("Panel");
    Target("Button", {0.0f, 0.0f, 0.5f, 0.5f}, 1);
    Target("Cover", {0.0f, 0.0f, 0.25f, 0.25f}, 1);  // same order, made later
    Target("Under", {0.5f, 0.5f, 0.5f, 0.5f}, -1);
    // On the 1000 x 2000 screen Button reaches to {500, 1000} and Cover to {250, 500}. So {400,
    // 900} is on Button but off Cover, while {100, 100} is on both and the tie in order goes to
    // the one made later.
    const Case cases[] = {
        {{900, 1900}, "Panel"},  // Under lies below the panel
        {{400, 900}, "Button"},
        {{100, 100}, "Cover"},
    };
    for (const Case& c : cases) {
        Frame({At(TouchPhase::Began, c.point)});
        EXPECT_EQ(Selected(), c.expected) << c.point.x << "," << c.point.y;
        // The finger is lifted before the next case, so each Began starts a fresh press.
        Frame({At(TouchPhase::Ended, c.point)});
    }
}

TEST_F(EventSystemTest, SelectionStaysUntilThePressLandsElsewhereOrOnNothing) {
    Target("TouchPanel", {0.0f, 0.5f, 1.0f, 0.5f});
    Target("Button", {0.0f, 0.0f, 1.0f, 0.25f});
    Frame({At(TouchPhase::Began, {500, 1500})});
    Frame({At(TouchPhase::Ended, {500, 1500})});
    Frame({});
    EXPECT_EQ(Selected(), "TouchPanel");
    Frame({At(TouchPhase::Began, {500, 100})});
    EXPECT_EQ(Selected(), "Button");
    Frame({At(TouchPhase::Ended, {500, 100})});
    // y = 700 falls in the gap: Button ends at 0.25 * 2000 = 500 and TouchPanel starts at 0.5 *
    // 2000 = 1000.
    Frame({At(TouchPhase::Began, {500, 700})});  // between the two
    EXPECT_EQ(system->currentSelectedGameObject(), nullptr);
}

// A pause screen's button over the touch panel: pressing it must not leave
// the panel selected from the press before, or the game reads a panel press.
TEST_F(EventSystemTest, APressTheOverlayTakesClearsTheSelection) {
    Target("TouchPanel");
    EventSystem::SetOverlay([](glm::vec2 point) { return point.y > 1800; });
    Frame({At(TouchPhase::Began, {500, 500})});
    Frame({At(TouchPhase::Ended, {500, 500})});
    ASSERT_EQ(Selected(), "TouchPanel");
    Frame({At(TouchPhase::Began, {500, 1900})});
    EXPECT_EQ(system->currentSelectedGameObject(), nullptr);
    // The journal holds only the first press and its release, so the press at y = 1900 was kept
    // from the panel although the panel covers that point.
    EXPECT_EQ(journal, (Journal{"TouchPanel:down", "TouchPanel:up"}));
}

TEST_F(EventSystemTest, InactiveAndDisabledTargetsAreSkipped) {
    Target("Panel");
    // Both skipped targets have a higher order than Panel, so either would take the press if its
    // state were ignored.
    Target("Hidden", {0, 0, 1, 1}, 5)->gameObject().SetActive(false);
    Target("Off", {0, 0, 1, 1}, 4)->SetEnabled(false);
    Frame({At(TouchPhase::Began, {10, 10})});
    EXPECT_EQ(Selected(), "Panel");
}

TEST_F(EventSystemTest, DragBeginsPastTheThresholdAndEndsAfterPointerUp) {
    RecordingTarget* panel = Target("P");
    system->dragThreshold = 10.0f;
    Frame({At(TouchPhase::Began, {100, 100})});
    Frame({At(TouchPhase::Moved, {105, 100})});    // below the threshold
    Frame({At(TouchPhase::Moved, {115, 100})});    // begins, and drags
    Frame({At(TouchPhase::Stationary, {115, 100})});  // held still: no drag
    Frame({At(TouchPhase::Moved, {130, 90})});
    Frame({At(TouchPhase::Ended, {130, 90})});
    const Journal expected = {"P:down", "P:begin", "P:drag", "P:drag", "P:up", "P:end"};
    EXPECT_EQ(journal, expected);
    ASSERT_EQ(panel->seen.size(), expected.size());
    // The first drag's delta runs from the previous frame, 115 - 105 = 10, and not from the press
    // point, which would give 15. The next is {130, 90} less {115, 100}.
    EXPECT_EQ(panel->seen[2].delta, glm::vec2(10, 0));
    EXPECT_EQ(panel->seen[3].delta, glm::vec2(15, -10));
    EXPECT_EQ(panel->seen[3].pressPosition, glm::vec2(100, 100));
    EXPECT_EQ(panel->seen[3].pointerPress, &panel->gameObject());
}

TEST_F(EventSystemTest, TapWithoutMovementIsDownAndUpOnly) {
    Target("P");
    Frame({At(TouchPhase::Began, {100, 100})});
    Frame({At(TouchPhase::Ended, {100, 100})});
    EXPECT_EQ(journal, (Journal{"P:down", "P:up"}));
}

TEST_F(EventSystemTest, ReleaseGoesToThePressedTargetWhereverTheFingerLifts) {
    Target("Left", {0.0f, 0.0f, 0.5f, 1.0f});
    Target("Right", {0.5f, 0.0f, 0.5f, 1.0f});
    Frame({At(TouchPhase::Began, {100, 100})});
    // A single long move is enough for both the begin and the first drag, in the same frame. The
    // finger is over Right from here on, yet Right hears nothing.
    Frame({At(TouchPhase::Moved, {900, 100})});
    Frame({At(TouchPhase::Ended, {900, 100})});
    EXPECT_EQ(journal, (Journal{"Left:down", "Left:begin", "Left:drag", "Left:up", "Left:end"}));
}

TEST_F(EventSystemTest, CancelledOrVanishedFingerStillEndsThePress) {
    Target("P");
    Frame({At(TouchPhase::Began, {100, 100})});
    Frame({At(TouchPhase::Canceled, {100, 100})});
    Frame({At(TouchPhase::Began, {200, 200})});
    // The finger is missing from this frame without having reported Ended; the system must notice
    // the absence itself and release the press.
    Frame({});
    EXPECT_EQ(journal, (Journal{"P:down", "P:up", "P:down", "P:up"}));
    EXPECT_FALSE(system->pointerDown());
}

TEST_F(EventSystemTest, OnlyTheFirstFingerIsFollowed) {
    RecordingTarget* panel = Target("P");
    Frame({At(TouchPhase::Began, {100, 100}, 0)});
    // The second finger goes down and moves on the same target, so only its being second keeps it
    // out of the journal.
    Frame({At(TouchPhase::Stationary, {100, 100}, 0), At(TouchPhase::Began, {500, 500}, 1)});
    Frame({At(TouchPhase::Stationary, {100, 100}, 0), At(TouchPhase::Moved, {800, 800}, 1)});
    EXPECT_EQ(journal, (Journal{"P:down"}));
    EXPECT_EQ(panel->seen[0].pointerId, 0);
}

TEST_F(EventSystemTest, PressReachesTargetsBeforeTheFramesUpdates) {
    auto* recorder = GameObject::Create("Recorder")->AddComponent<FrameRecorder>();
    recorder->journal = &journal;
    Target("P");
    Frame({});
    // Drops what the empty frame wrote, so the comparison covers the press frame alone.
    journal.clear();
    Frame({At(TouchPhase::Began, {100, 100})});
    EXPECT_EQ(journal, (Journal{"P:down", "update"}));
}

TEST_F(EventSystemTest, TriggerEntriesRunInOrderForTheirOwnType) {
    auto* trigger = GameObject::Create("T")->AddComponent<EventTrigger>();
    Journal heard;
    trigger->AddEntry(EventTriggerType::PointerDown, [&](const PointerEventData&) { heard.push_back("down1"); });
    trigger->AddEntry(EventTriggerType::PointerDown, [&](const PointerEventData&) { heard.push_back("down2"); });
    trigger->AddEntry(EventTriggerType::PointerUp, [&](const PointerEventData& d) {
        heard.push_back("up@" + std::to_string(static_cast<int>(d.position.x)));
    });
    // A null handler is not stored, which the entry count of 0 below confirms.
    trigger->AddEntry(EventTriggerType::Drag, nullptr);  // ignored
    Frame({At(TouchPhase::Began, {50, 50})});
    Frame({At(TouchPhase::Ended, {55, 50})});
    EXPECT_EQ(heard, (Journal{"down1", "down2", "up@55"}));
    EXPECT_EQ(trigger->entryCount(EventTriggerType::Drag), 0u);
}

TEST_F(EventSystemTest, CurrentIsTheLastEnabledInstance) {
    EXPECT_EQ(EventSystem::Current(), system);
    auto* second = GameObject::Create("Second")->AddComponent<EventSystem>();
    EXPECT_EQ(EventSystem::Current(), second);
    // Disabling the newer system hands the role back to the earlier one, which was still enabled.
    second->SetEnabled(false);
    EXPECT_EQ(EventSystem::Current(), system);
    Object::DestroyImmediate(&system->gameObject());
    EXPECT_EQ(EventSystem::Current(), nullptr);
    Frame({At(TouchPhase::Began, {50, 50})});  // nothing left to route it: harmless
}

TEST_F(EventSystemTest, DestroyedPressTargetReceivesNothingMore) {
    RecordingTarget* panel = Target("P");
    Frame({At(TouchPhase::Began, {100, 100})});
    // The panel pointer is dead after this line, so the checks below read only the journal, which
    // the fixture owns, and the system.
    Object::DestroyImmediate(&panel->gameObject());
    Frame({At(TouchPhase::Moved, {300, 100})});
    Frame({At(TouchPhase::Ended, {300, 100})});
    EXPECT_EQ(journal, (Journal{"P:down"}));
    EXPECT_EQ(system->currentSelectedGameObject(), nullptr);
}

// The second Began arrives while the finger is still held, so the old press is released first and
// its handler destroys the system in the middle of routing. The fixture's system pointer is dead
// from then on; the check therefore goes through Current, and Selected must not be called.
TEST_F(EventSystemTest, HandlerMayDestroyTheEventSystemMidFrame) {
    auto* trigger = GameObject::Create("T")->AddComponent<EventTrigger>();
    trigger->AddEntry(EventTriggerType::PointerUp,
                      [this](const PointerEventData&) { Object::DestroyImmediate(&system->gameObject()); });
    Frame({At(TouchPhase::Began, {50, 50})});
    Frame({At(TouchPhase::Began, {60, 60})});  // the restart's release destroys it
    EXPECT_EQ(EventSystem::Current(), nullptr);
    Frame({At(TouchPhase::Ended, {60, 60})});
}

TEST(PointerTargetTest, ContainsReadsNormalisedOrPixelRects) {
    Screen::SetSize(1000, 2000);
    struct Case {
        glm::vec4 rect;
        bool pixels;
        glm::vec2 point;
        bool inside;
    };
    // A rectangle is x, y, width, height, with the far edges included. In pixels {10, 20, 30, 40}
    // spans x 10 to 40 and y 20 to 60, so {40, 60} is inside and x = 41 is out. Normalised, 0.5 of
    // the width 1000 puts the left edge at 500, so 499 misses.
    const Case cases[] = {
        {{0, 0, 1, 1}, false, {1000, 2000}, true},  // far edge of a full screen
        {{0, 0, 1, 1}, false, {1001, 10}, false},
        {{0.5f, 0.5f, 0.5f, 0.5f}, false, {499, 1500}, false},
        {{0.5f, 0.5f, 0.5f, 0.5f}, false, {501, 1001}, true},
        {{10, 20, 30, 40}, true, {40, 60}, true},
        {{10, 20, 30, 40}, true, {41, 30}, false},
    };
    PointerTarget target;
    for (const Case& c : cases) {
        target.rect = c.rect;
        target.rectInPixels = c.pixels;
        EXPECT_EQ(target.Contains(c.point), c.inside) << c.point.x << "," << c.point.y;
    }
    // This test does not use the fixture, so it restores the screen size itself.
    Screen::Reset();
}

}  // namespace
