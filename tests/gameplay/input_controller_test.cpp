/*
 * Checks how touches become press, drag and release events, first on a bare controller and then in
 * the scene the factory builds. The first fixture feeds one hand-made touch list per frame, writes
 * each event into a text log and compares logs, so order and count matter as much as values. The
 * second plays a frame script through the headless backend, where the event system also decides
 * which object a press selects. Both install their backend before creating the objects under test,
 * and handlers are added before the frames they listen to.
 */
#include "gameplay/InputController.h"
#include "gameplay/InputFactory.h"
#include "platform/engine/Application.h"
#include "platform/engine/Backend.h"
#include "platform/engine/GameObject.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/input/EventSystem.h"
#include "platform/input/EventTrigger.h"
#include "platform/input/Input.h"
#include "platform/input/Screen.h"
#include "platform/render/Camera.h"
#include "tests/support/GameTest.h"
#include "ui/UISlider.h"

#include <fmt/format.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace {

using engine::Touch;
using engine::TouchPhase;
using Log = std::vector<std::string>;

// Hands the loop one prepared touch list per frame (cancelled touches too,
// which the scripted backend cannot send).
class TouchListBackend : public engine::Backend {
public:
    double NextFrameDelta() override { return 1.0 / 60.0; }
    // Each poll uses up one list; with the queue empty, the frame's touches are left as they came
    // in. An empty list still takes up a frame, which is how a case asks for a frame without a
    // touch.
    void PollInput(engine::InputFrame& frame) override {
        if (frames.empty()) return;
        frame.touches = frames.front();
        frames.pop_front();
    }
    bool IsHeadless() const override { return true; }

    std::deque<std::vector<Touch>> frames;
};

// The third field stays zero even for a Moved touch, so the 0.84375 drag expected below has to
// come from the change in position.
Touch At(TouchPhase phase, glm::vec2 position, int finger = 0) { return Touch{finger, position, {}, phase}; }

// Points are compared as text with four decimals, so most tiny float differences vanish. A
// negative zero keeps its sign and would not match a plain zero.
std::string Vec(glm::vec2 v) { return fmt::format("({:.4f},{:.4f})", v.x, v.y); }

class InputControllerTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        engine::Screen::SetSize(1080, 1920);
        // The raw pointer is taken before the move, since the application holds the backend
        // afterwards and Frames still has to queue touches on it.
        auto made = std::make_unique<TouchListBackend>();
        backend = made.get();
        engine::Application::Instance().SetBackend(std::move(made));
        engine::GameObject* object = engine::GameObject::Create("InputController");
        camera = object->AddComponent<engine::Camera>();
        // An orthographic camera has the same world size per pixel at any depth, so World can pass
        // z 0 and drag lengths can be worked out by hand.
        camera->orthographic = true;
        controller = object->AddComponent<InputController>();
        controller->InputCamera = camera;
        Record();
    }

    void Record() {
        InputController::OnPressEvent.AddForever([this](glm::vec2 p) { events.push_back("press" + Vec(p)); });
        InputController::OnReleaseEvent.AddForever([this](glm::vec2 p) { events.push_back("release" + Vec(p)); });
        InputController::OnDragEvent.AddForever(
            [this](glm::vec2 p, glm::vec2 d) { events.push_back("drag" + Vec(p) + Vec(d)); });
    }
    // Queues a list and runs its frame before queueing the next, so the whole sequence has played
    // by the time this returns.
    void Frames(const std::vector<std::vector<Touch>>& frames) {
        for (const auto& touches : frames) {
            backend->frames.push_back(touches);
            RunFrames(1);
        }
    }
    // Converts through the controller's own camera, so expected points follow that camera's
    // settings instead of repeating numbers.
    glm::vec2 World(glm::vec2 screen) const {
        const glm::vec3 world = camera->ScreenToWorldPoint(glm::vec3(screen, 0.0f));
        return {world.x, world.y};
    }

    TouchListBackend* backend = nullptr;
    engine::Camera* camera = nullptr;
    InputController* controller = nullptr;
    Log events;
};

TEST_F(InputControllerTest, TouchSequencesRaiseTheirEvents) {
    const glm::vec2 a{540, 960};
    const glm::vec2 b{648, 960};  // a tenth of the width to the right
    const std::string zero = Vec({0, 0});
    const std::string pa = Vec(World(a));
    const std::string pb = Vec(World(b));
    struct Case {
        const char* name;
        std::vector<std::vector<Touch>> frames;
        Log expected;
        MouseState state;
    };
    // With the finger down, the press frame logs a drag too, with a zero step until the finger
    // moves, and a lift logs a last drag before its release. The tap's two frames therefore give
    // press, drag, drag, release. An Ended touch without a press gives a lone release at (0, 0),
    // not at b, and a cancelled touch leaves the state at PressDone.
    const std::vector<Case> cases = {
        {"press frame", {{At(TouchPhase::Began, a)}}, {"press" + pa, "drag" + pa + zero}, MouseState::PressDone},
        {"held still",
         {{At(TouchPhase::Began, a)}, {At(TouchPhase::Stationary, a)}, {At(TouchPhase::Stationary, a)}},
         {"press" + pa, "drag" + pa + zero, "drag" + pa + zero, "drag" + pa + zero},
         MouseState::PressDone},
        {"tap",
         {{At(TouchPhase::Began, a)}, {At(TouchPhase::Ended, a)}},
         {"press" + pa, "drag" + pa + zero, "drag" + pa + zero, "release" + pa},
         MouseState::Release},
        // 0.1 of the width is 0.5625 world units through a size-5 camera; x 1.5.
        {"moved then lifted",
         {{At(TouchPhase::Began, a)}, {At(TouchPhase::Moved, b)}, {At(TouchPhase::Ended, b)}},
         {"press" + pa, "drag" + pa + zero, "drag" + pb + Vec({0.84375f, 0}), "drag" + pb + zero, "release" + pb},
         MouseState::Release},
        {"ended while released", {{At(TouchPhase::Ended, b)}}, {"release" + Vec({0, 0})}, MouseState::Release},
        {"cancelled is no release",
         {{At(TouchPhase::Began, a)}, {At(TouchPhase::Canceled, a)}, {}},
         {"press" + pa, "drag" + pa + zero, "drag" + pa + zero},
         MouseState::PressDone},
        {"only the first finger",
         {{At(TouchPhase::Began, a, 0)}, {At(TouchPhase::Stationary, a, 0), At(TouchPhase::Began, b, 1)}},
         {"press" + pa, "drag" + pa + zero, "drag" + pa + zero},
         MouseState::PressDone},
    };
    for (const Case& c : cases) {
        events.clear();
        // All rows share one controller, so the points left by the row before are zeroed; the lone
        // release row expects to read (0, 0).
        controller->MousePosition = controller->LastMousePosition = glm::vec2(0.0f);
        // Written twice because each write moves the current state to the last one. After a row
        // that ends in PressDone, one write would leave PressDone as the last state; the second
        // makes both Release.
        controller->SetState(MouseState::Release);
        controller->SetState(MouseState::Release);
        Frames(c.frames);
        EXPECT_EQ(events, c.expected) << c.name;
        EXPECT_EQ(controller->state(), c.state) << c.name;
    }
}

// The cancelled touch leaves the state at PressDone, and nothing resets it here: the next Began
// has to raise a press from that state. Only the log is cleared, so the comparison sees the second
// touch alone.
TEST_F(InputControllerTest, PressAfterACancelledTouchStartsAgain) {
    const glm::vec2 a{100, 100};
    Frames({{At(TouchPhase::Began, a)}, {At(TouchPhase::Canceled, a)}, {}});
    events.clear();
    Frames({{At(TouchPhase::Began, a)}});
    EXPECT_EQ(events, (Log{"press" + Vec(World(a)), "drag" + Vec(World(a)) + Vec({0, 0})}));
}

// The flag is static, so it is set on the class and not on this controller. The state is checked
// as well as the log, because a press swallowed silently could still have moved it.
TEST_F(InputControllerTest, NothingIsRaisedWhileInactive) {
    InputController::isActive = false;
    Frames({{At(TouchPhase::Began, {100, 100})}, {At(TouchPhase::Ended, {100, 100})}});
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(controller->state(), MouseState::Release);
}

// No frame runs between the writes, so the controller's update cannot change either state before
// the checks.
TEST_F(InputControllerTest, StateWriteMovesTheCurrentStateToTheLast) {
    controller->SetState(MouseState::Press);
    controller->SetState(MouseState::PressDone);
    EXPECT_EQ(controller->lastState(), MouseState::Press);
    EXPECT_EQ(controller->state(), MouseState::PressDone);
    EXPECT_EQ(InputController::controller(), controller);
}

TEST_F(InputControllerTest, SliderPercentSetsTheDragSpeed) {
    auto* slider = engine::GameObject::Create("DragScale")->AddComponent<UISlider>();
    slider->autoSaveLoad = false;
    slider->SetMaxValue(100.0f);
    slider->SetValue(50.0f);
    controller->scaleSlider = slider;
    // The slider is assigned after the controller was made, so one frame runs to let the
    // controller pick it up.
    RunFrames(1);
    EXPECT_FLOAT_EQ(controller->dragSpeed, 1.5f);
    const struct {
        float percent;
        float speed;
    } cases[] = {{100.0f, 3.0f}, {0.0f, 0.0f}, {50.0f, 1.5f}};
    // No frame runs between a write and its check, so a new value must reach the speed at once.
    // The speed is 3 times the share of 100: 50 gives 1.5.
    for (const auto& c : cases) {
        slider->SetValue(c.percent);
        EXPECT_FLOAT_EQ(controller->dragSpeed, c.speed) << c.percent;
    }
}

// The factory's scene, driven through the headless backend's script.
class InputSceneTest : public GameTest {
protected:
    // The script goes in before the backend is installed, and the scene is made last. Tests add
    // their handlers after this returns, as no frame has run yet.
    void Start(engine::InputScript script) {
        auto made = std::make_unique<engine::HeadlessBackend>();
        backend = made.get();
        backend->SetScript(std::move(script));
        engine::Application::Instance().SetBackend(std::move(made));
        scene = InputFactory::Create();
    }
    // Needs the event system that Start creates. Press handlers call it to read the selection at
    // the moment of the press, not after the frame.
    std::string Selected() const {
        engine::GameObject* selected = engine::EventSystem::Current()->currentSelectedGameObject();
        return selected != nullptr ? selected->name() : "";
    }

    engine::HeadlessBackend* backend = nullptr;
    InputFactory::Made scene;
};

TEST_F(InputSceneTest, FactoryBuildsTheInputObjects) {
    Start({});
    auto* controller = engine::GameObject::Find("InputController")->GetComponent<InputController>();
    ASSERT_NE(controller, nullptr);
    ASSERT_NE(controller->InputCamera, nullptr);
    EXPECT_TRUE(controller->InputCamera->orthographic);
    EXPECT_EQ(engine::GameObject::FindWithTag("TouchCamera"), scene.touchCamera);
    EXPECT_NE(engine::GameObject::Find("TouchPanel"), nullptr);
    ASSERT_NE(engine::EventSystem::Current(), nullptr);
    // Conversion cameras never draw or stand in for the main camera.
    EXPECT_EQ(engine::Camera::main(), nullptr);
    // The panel logs this when it is set up without a touch camera, so its absence shows the
    // camera was there in time.
    EXPECT_FALSE(HasLogContaining("Cannot find TouchCamera"));
}

TEST_F(InputSceneTest, ScriptedTouchAtFrameNReachesThePressWithinFrameN) {
    constexpr long pressFrame = 4;
    engine::InputScript script;
    script.AddTouch(pressFrame, TouchPhase::Began, 0, {540, 960});
    Start(std::move(script));
    // Stays -1 if no press arrives, so a missing press fails the checks instead of passing as
    // frame 0.
    long startedAtPress = -1;
    long endedAtPress = -1;
    std::string selectedAtPress;
    InputController::OnPressEvent.AddForever([&](glm::vec2) {
        startedAtPress = backend->framesStarted();
        endedAtPress = backend->framesEnded();
        selectedAtPress = Selected();
    });
    // Script frames count from 0, so reaching frame 4 takes five runs. During it five frames have
    // started and four have ended.
    RunFrames(pressFrame + 1);
    // Frame N has polled its input but not ended: the press came in its update.
    EXPECT_EQ(startedAtPress, pressFrame + 1);
    EXPECT_EQ(endedAtPress, pressFrame);
    EXPECT_EQ(selectedAtPress, "TouchPanel");
}

TEST_F(InputSceneTest, PressOnAHudButtonIsNotThePanel) {
    engine::InputScript script;
    script.AddTouch(1, TouchPhase::Began, 0, {100, 1800});
    script.AddTouch(2, TouchPhase::Ended, 0, {100, 1800});
    script.AddTouch(3, TouchPhase::Began, 0, {540, 900});
    Start(std::move(script));
    // A button made before the panel still sits above it.
    auto* button = engine::GameObject::Create("PauseButton")->AddComponent<engine::EventTrigger>();
    // The rect is in shares of the screen: at 1080 x 1920 it covers x 0 to 216 and y 1728 to 1920.
    // The touch at (100, 1800) lands on it and the one at (540, 900) does not.
    button->rect = {0.0f, 0.9f, 0.2f, 0.1f};
    std::vector<std::string> pressedOn;
    // The controller raises a press for the button's touch too; what tells the two apart is the
    // object selected at that moment.
    InputController::OnPressEvent.AddForever([&](glm::vec2) { pressedOn.push_back(Selected()); });
    RunFrames(4);
    EXPECT_EQ(pressedOn, (std::vector<std::string>{"PauseButton", "TouchPanel"}));
}

TEST_F(InputSceneTest, DragsThroughTheInputCameraAreNonZeroWorldUnits) {
    engine::InputScript script;
    script.Drag(1, 0, {540, 960}, {756, 960}, 4);  // a fifth of the width
    Start(std::move(script));
    // Adding up the steps makes the check independent of how the script spreads the drag over
    // frames.
    glm::vec2 total{0.0f};
    InputController::OnDragEvent.AddForever([&](glm::vec2, glm::vec2 delta) { total += delta; });
    RunFrames(7);
    // An orthographic camera's size is half its height, so the width is twice that times the
    // aspect. At size 5 it is 5.625, and a fifth of it at drag speed 1.5 gives 1.6875.
    const float width = 2.0f * scene.inputController->GetComponent<engine::Camera>()->orthographicSize * 1080.0f / 1920.0f;
    EXPECT_NEAR(total.x, 0.2f * width * 1.5f, 1e-4f);
    EXPECT_NEAR(total.y, 0.0f, 1e-5f);
}

}  // namespace
