/*
 * Checks the path from a touch on the panel to an object that follows the finger. The panel tests
 * script touches through the factory's scene and log what the panel republishes through its static
 * events, some of it in screen pixels and some in world units from the touch camera. The drag
 * tests skip panel and camera: they raise the same static events by hand and read the follower's
 * target and position, running frames only where movement over time matters.
 */
#include "gameplay/DragController.h"
#include "gameplay/InputFactory.h"
#include "gameplay/TouchCameraScript.h"
#include "gameplay/TouchPanelEventScript.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/render/Camera.h"
#include "tests/support/GameTest.h"
#include "ui/UISlider.h"

#include <fmt/format.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using engine::TouchPhase;
using Log = std::vector<std::string>;

std::string Vec(glm::vec3 v) { return fmt::format("({:.3f},{:.3f},{:.3f})", v.x, v.y, v.z); }

class TouchPanelTest : public GameTest {
protected:
    void Start(engine::InputScript script) {
        auto made = std::make_unique<engine::HeadlessBackend>();
        made->SetScript(std::move(script));
        engine::Application::Instance().SetBackend(std::move(made));
        scene = InputFactory::Create();
        panel = scene.touchPanel->GetComponent<TouchPanelEventScript>();
        camera = scene.touchCamera->GetComponent<TouchCameraScript>();
    }
    // Kept apart from Start so that a test can add panel entries first. Down and hold carry screen
    // pixels with z 0, while begin, drag and end carry world points, hence the two ways the
    // expected logs are written.
    void Listen() {
        TouchPanelEventScript::OnPointerDownHandle.AddForever([this](glm::vec3 p) { heard.push_back("down" + Vec(p)); });
        TouchPanelEventScript::OnDragBeginHandle.AddForever([this](glm::vec3 p) { heard.push_back("begin" + Vec(p)); });
        TouchPanelEventScript::OnDragHandle.AddForever([this](glm::vec3 p) { heard.push_back("drag" + Vec(p)); });
        TouchPanelEventScript::OnDragEndHandle.AddForever([this](glm::vec3 p) { heard.push_back("end" + Vec(p)); });
        TouchPanelEventScript::OnPointerHandle.AddForever([this](glm::vec3 p) { heard.push_back("hold" + Vec(p)); });
    }
    // Uses the touch camera's own default depth, so it is valid only after Start has set camera.
    std::string World(glm::vec2 screen) const {
        return Vec(camera->currCamera->ScreenToWorldPoint(glm::vec3(screen, camera->defaultTouchZ)));
    }

    InputFactory::Made scene;
    TouchPanelEventScript* panel = nullptr;
    TouchCameraScript* camera = nullptr;
    Log heard;
};

// No factory and no frame: adding the component to a scene without a touch camera is enough to log
// the error.
TEST_F(TouchPanelTest, PanelWithoutTouchCameraReportsTheSetUpError) {
    engine::GameObject::Create("TouchPanel")->AddComponent<TouchPanelEventScript>();
    EXPECT_TRUE(HasLog("[TouchPanelEventScript] Cannot find TouchCamera in Scene."));
}

TEST_F(TouchPanelTest, PanelRepublishesPointerEventsAfterItsSceneEntries) {
    const glm::vec2 a{540, 960};
    const glm::vec2 b{756, 960};
    engine::InputScript script;
    script.AddTouch(0, TouchPhase::Began, 0, a);
    script.AddTouch(1, TouchPhase::Moved, 0, b);
    script.AddTouch(2, TouchPhase::Ended, 0, b);
    Start(std::move(script));
    panel->AddEntry(engine::EventTriggerType::PointerDown,
                    [this](const engine::PointerEventData&) { heard.push_back("entry"); });
    Listen();
    // Stops after the press frame, because PointerStart is cleared again by the lift. The hold
    // countdown is still full at this point.
    RunFrames(1);
    EXPECT_TRUE(panel->PointerStart);
    EXPECT_FLOAT_EQ(panel->HoldDetectCountdown, panel->HoldDetectedTime);
    RunFrames(2);
    EXPECT_FALSE(panel->PointerStart);
    // The drag begins at a, without waiting for the finger to move. Each frame with the finger
    // down ends in a hold at its current point, and the lift frame adds an end but no hold.
    const Log expected = {
        "entry", "down" + Vec({540, 960, 0}), "begin" + World(a), "hold" + Vec({540, 960, 0}),
        "drag" + World(b), "hold" + Vec({756, 960, 0}), "end" + World(b),
    };
    EXPECT_EQ(heard, expected);
    EXPECT_EQ(camera->touchPos, glm::vec3(756, 960, 3));
}

TEST_F(TouchPanelTest, APressAfterIdleFramesStillReportsWhereTheFingerIs) {
    const glm::vec2 a{540, 960};
    engine::InputScript script;
    script.AddTouch(3, TouchPhase::Began, 0, a);
    script.AddTouch(5, TouchPhase::Ended, 0, a);
    Start(std::move(script));
    Listen();
    RunFrames(6);
    const std::string hold = "hold" + Vec({540, 960, 0});
    // The finger is down in frames 3 and 4 and lifts in frame 5, so two holds are due; the idle
    // frames 0 to 2 add none.
    EXPECT_EQ(std::count(heard.begin(), heard.end(), hold), 2);
}

// A drag follower of the ball's width, beside a target standing at local x 1.
class DragControllerTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // Target and follower share a parent, so their local x values can be compared directly.
        engine::GameObject* parent = engine::GameObject::Create("Road");
        targetObject = engine::GameObject::Create("Target", &parent->transform());
        targetObject->transform().SetLocalPosition({1.0f, 0.0f, 0.0f});
        drag = engine::GameObject::Create("Drag", &parent->transform())->AddComponent<DragController>();
        drag->target = targetObject;
    }
    // These raise the panel's static events directly, with x already in world units. The
    // controller hears them as soon as it is added, so no frame is needed first.
    static void Begin(float x) { TouchPanelEventScript::OnDragBeginHandle.Invoke({x, 0, 0}); }
    static void Move(float x) { TouchPanelEventScript::OnDragHandle.Invoke({x, 0, 0}); }
    static void End() { TouchPanelEventScript::OnDragEndHandle.Invoke({0, 0, 0}); }

    engine::GameObject* targetObject = nullptr;
    DragController* drag = nullptr;
};

TEST_F(DragControllerTest, TargetXIsClampedAroundTheTarget) {
    // Inside the limits the target x is four times the finger's move: 0.25 gives 1 and -0.5 gives
    // -2. The limits, 1.5 and -3.5, are 2.5 and -2.5 less the target object's own x of 1.
    const struct {
        float fingerX;
        float targetX;
    } cases[] = {{10.0f, 1.5f}, {-10.0f, -3.5f}, {0.25f, 1.0f}, {-0.5f, -2.0f}};
    for (const auto& c : cases) {
        drag->Reset();
        Begin(0.0f);
        Move(c.fingerX);
        EXPECT_FLOAT_EQ(drag->dragTargetX, c.targetX) << c.fingerX;
        End();
    }
}

// The first move doubles as the begin: it records the finger at 5 and the start at the target's x
// of 1. The finger has then travelled nothing, so the follower's target does not jump.
TEST_F(DragControllerTest, DragWithoutABeginStartsFromTheTarget) {
    Move(5.0f);
    EXPECT_TRUE(drag->isDragging);
    EXPECT_FLOAT_EQ(drag->dragBeginX, 5.0f);
    EXPECT_FLOAT_EQ(drag->dragPlayerBeginX, 1.0f);
    EXPECT_FLOAT_EQ(drag->dragTargetX, 1.0f);
}

// The result equals that of a drag with no wait before it, so idle time must not build up into a
// larger first step.
TEST_F(DragControllerTest, ADragAfterIdleFramesStillFollows) {
    RunFrames(3);
    Begin(0.0f);
    Move(0.25f);  // target x 1
    RunFrames(1);
    EXPECT_NEAR(drag->transform().localPosition().x, 0.25f, 1e-4f);
}

TEST_F(DragControllerTest, FollowsWhileDraggingAndResetsOnEnd) {
    Begin(0.0f);
    Move(0.25f);  // target x 1
    RunFrames(1);
    const float x = drag->transform().localPosition().x;
    // One frame: Lerp(0, 1, 1/60 x 1.5 x 10).
    EXPECT_NEAR(x, 0.25f, 1e-4f);
    EXPECT_NEAR(drag->OffsetX(), 1.0f - x, 1e-5f);
    // Each frame leaves three quarters of the gap, so after 61 frames next to nothing of it
    // remains, far below the tolerance.
    RunFrames(60);
    EXPECT_NEAR(drag->transform().localPosition().x, 1.0f, 1e-3f);
    End();
    RunFrames(1);
    EXPECT_FALSE(drag->isDragging);
    EXPECT_FLOAT_EQ(drag->OffsetX(), 0.0f);
    EXPECT_FLOAT_EQ(drag->dragPlayerBeginX, -100.0f);
    // No frame follows, so Reset itself has to put the follower back at 0.
    drag->Reset();
    EXPECT_FLOAT_EQ(drag->transform().localPosition().x, 0.0f);
}

TEST_F(DragControllerTest, SliderSetsSpeedDeltaAndDistanceRate) {
    auto* slider = engine::GameObject::Create("DragSlider")->AddComponent<UISlider>();
    slider->autoSaveLoad = false;
    slider->SetMaxValue(4.0f);
    slider->SetValue(2.0f);
    drag->dragSliderUI = slider;
    // One frame lets the controller pick up the slider; the later change to 3 has to take effect
    // without another. Both settings fit a speed of value plus 1 and a distance rate of 4.25 minus
    // value.
    RunFrames(1);
    EXPECT_FLOAT_EQ(drag->dragSpeed, 3.0f);
    EXPECT_FLOAT_EQ(drag->dragDelta, 3.0f);
    EXPECT_FLOAT_EQ(drag->dragDependDistanceDelta, 2.25f);
    slider->SetValue(3.0f);
    EXPECT_FLOAT_EQ(drag->dragSpeed, 4.0f);
    EXPECT_FLOAT_EQ(drag->dragDependDistanceDelta, 1.25f);
}

}  // namespace
