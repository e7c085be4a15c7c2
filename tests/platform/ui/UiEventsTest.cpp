/*
 * Drives the interface with touches, keys and frames and checks which component answers. Gesture
 * sends a press through a list of points and releases at the end, while Raycast asks only what is
 * hit; callbacks count or record what was heard. The slider cases check something else: that fill
 * and handle keep up with changes made around the slider, in shown and unshown frames. The last
 * cases set the order between interface and game for presses and the back key, and the life of a
 * handler or a focused field.
 */
#include "UiKit.h"
#include "platform/engine/Backend.h"
#include "platform/input/EventSystem.h"
#include "platform/input/PointerTarget.h"
#include "tests/support/SixtiethFrames.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Toggle.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using engine::RectTransform;
using uikit::UiKitTest;
using UiEventsTest = UiKitTest;

// Makes the rectangle a button that counts its clicks. The counter is held by reference, so it
// must outlive every click the button can receive.
engine::Button* AddButton(RectTransform& rt, int& clicks) {
    rt.gameObject().AddComponent<engine::Image>();
    auto* button = rt.gameObject().AddComponent<engine::Button>();
    button->onClick.AddForever([&clicks] { ++clicks; });
    return button;
}

TEST_F(UiEventsTest, TopmostTargetWinsAndGroupsCanLetPressesThrough) {
    RectTransform* back = Rect("Back", {600, 600});
    auto* backImage = back->gameObject().AddComponent<engine::Image>();
    RectTransform* front = Rect("Front", {200, 200});
    auto* frontImage = front->gameObject().AddComponent<engine::Image>();
    // Of two siblings that overlap, the later one is on top. Back reaches from 660 to 1260 and
    // Front only from 860 to 1060, so the point at 1200 is on Back alone.
    EXPECT_EQ(engine::UiSystem::Raycast({540, 960}), frontImage);
    EXPECT_EQ(engine::UiSystem::Raycast({540, 1200}), backImage);
    front->gameObject().AddComponent<engine::CanvasGroup>()->blocksRaycasts = false;
    EXPECT_EQ(engine::UiSystem::Raycast({540, 960}), backImage);
    backImage->raycastTarget = false;
    EXPECT_EQ(engine::UiSystem::Raycast({540, 960}), nullptr);
}

TEST_F(UiEventsTest, ClickReachesTheButtonAboveItsLabelButNotAfterADrag) {
    int clicks = 0;
    RectTransform* rt = Rect("Button", {300, 120});
    engine::Button* button = AddButton(*rt, clicks);
    // The label draws over the button but takes no presses itself.
    RectTransform* label = Rect("Label", {300, 120}, {}, rt);
    // As a raycast target lying over the whole button, the label is what the press hits first; the
    // click has to pass from it up to the parent that handles clicks.
    label->gameObject().AddComponent<engine::Image>()->raycastTarget = true;
    Gesture({{540, 960}, {540, 960}});
    EXPECT_EQ(clicks, 1);
    // A move past the threshold becomes a drag only for something that drags.
    Gesture({{540, 960}, {560, 960}, {560, 960}});
    EXPECT_EQ(clicks, 2);
    // The count must stay at 2: a disabled button ignores the same press that worked above.
    button->interactable = false;
    Gesture({{540, 960}, {540, 960}});
    EXPECT_EQ(clicks, 2);
}

// Frames here draw nothing, so their layout waits for a reader: the press
// is one, and finds the button where its group has just moved it.
TEST_F(UiEventsTest, PressFindsAButtonItsGroupMovedInAFrameWithNothingDrawn) {
    int clicks = 0;
    RectTransform* list = Rect("List", {600, 1000});
    list->gameObject().AddComponent<engine::VerticalLayoutGroup>()->childForceExpandHeight = false;
    auto* spacer = Rect("Spacer", {10, 10}, {}, list)->gameObject().AddComponent<engine::LayoutElement>();
    spacer->preferredHeight = 100;
    RectTransform* rt = Rect("Button", {10, 10}, {}, list);
    rt->gameObject().AddComponent<engine::LayoutElement>()->preferredHeight = 100;
    AddButton(*rt, clicks);
    RunFrames(1);
    // Pushed down from 1310..1360 to 1010..1060 by the spacer alone.
    spacer->preferredHeight = 400;
    RunFrames(1);
    // The list's top is at 960 + 500 = 1460, so a spacer of 400 ends at 1060 and the button lies
    // below that. The press at 1300, which would have met the button before the change, now lands
    // in the spacer, and the one at 1000 meets the button.
    Gesture({{540, 1300}, {540, 1300}});
    EXPECT_EQ(clicks, 0);
    Gesture({{540, 1000}, {540, 1000}});
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiEventsTest, GroupThatIsNotInteractableStopsItsButtons) {
    int clicks = 0;
    RectTransform* panel = Rect("Panel", {600, 600});
    auto* group = panel->gameObject().AddComponent<engine::CanvasGroup>();
    AddButton(*Rect("Button", {200, 100}, {}, panel), clicks);
    // The button's own flag stays untouched, so only the group above it can be what stops the
    // click.
    group->interactable = false;
    Gesture({{540, 960}, {540, 960}});
    EXPECT_EQ(clicks, 0);
}

TEST_F(UiEventsTest, ScrollAreaDragsItsContentAndCancelsTheClickBelow) {
    RectTransform* view = Rect("View", {400, 400});
    view->gameObject().AddComponent<engine::Image>();
    auto* scroll = view->gameObject().AddComponent<engine::ScrollRect>();
    scroll->horizontal = false;
    // Without inertia the content stops with the finger, so its final position can be checked
    // exactly.
    scroll->inertia = false;
    RectTransform* content = Rect("Content", {400, 1200}, {}, view);
    // Anchored and pivoted at the top edge, the content has y = 0 when scrolled to the top, and y
    // grows as it moves up.
    content->SetAnchorMin(glm::vec2(0.5f, 1.0f));
    content->SetAnchorMax(glm::vec2(0.5f, 1.0f));
    content->SetPivot(glm::vec2(0.5f, 1.0f));
    content->SetAnchoredPosition({0, 0});
    scroll->content = content;
    int clicks = 0;
    AddButton(*Rect("Row", {400, 100}, {0, -50}, content), clicks);
    canvas->UpdateLayout();
    Gesture({{540, 1100}, {540, 1120}, {540, 1200}, {540, 1300}, {540, 1300}});
    EXPECT_EQ(clicks, 0);
    // The content followed the finger from the drag's start.
    EXPECT_NEAR(content->anchoredPosition().y, 180.0f, 1e-3f);
    // The content can travel 1200 - 400 = 800. The normalized position is 1 at the top, so 180 of
    // travel leaves 1 - 0.225 = 0.775.
    EXPECT_NEAR(scroll->normalizedPosition().y, 1.0f - 180.0f / 800.0f, 1e-3f);
}

TEST_F(UiEventsTest, ScrollAreaSpringsBackFromBeyondItsEdge) {
    RectTransform* view = Rect("View", {400, 400});
    auto* scroll = view->gameObject().AddComponent<engine::ScrollRect>();
    scroll->horizontal = false;
    RectTransform* content = Rect("Content", {400, 1200}, {}, view);
    content->SetAnchorMin(glm::vec2(0.5f, 1.0f));
    content->SetAnchorMax(glm::vec2(0.5f, 1.0f));
    content->SetPivot(glm::vec2(0.5f, 1.0f));
    content->SetAnchoredPosition({0, -150});  // pulled down past the top
    scroll->content = content;
    canvas->UpdateLayout();
    // Steps the area by hand through two seconds, with no frames or touches involved, which has to
    // be enough for the spring to settle within one unit.
    for (int i = 0; i < 120; ++i) scroll->Step(1.0f / 60.0f);
    EXPECT_NEAR(content->anchoredPosition().y, 0.0f, 1.0f);
    // Inertia carries a fling on and slows it down.
    content->SetAnchoredPosition({0, 100});
    scroll->velocity = {0.0f, 600.0f};
    scroll->Step(1.0f / 60.0f);
    EXPECT_GT(content->anchoredPosition().y, 105.0f);
    EXPECT_LT(scroll->velocity.y, 600.0f);
}

TEST_F(UiEventsTest, SliderFollowsThePointerAndToggleFlipsOnClick) {
    RectTransform* track = Rect("Track", {400, 40});
    track->gameObject().AddComponent<engine::Image>();
    auto* slider = track->gameObject().AddComponent<engine::Slider>();
    slider->maxValue = 10.0f;
    slider->wholeNumbers = true;
    RectTransform* fill = Rect("Fill", {0, 0}, {}, track);
    slider->fillRect = fill;
    std::vector<float> heard;
    slider->onValueChanged.AddForever([&heard](float v) { heard.push_back(v); });
    // The track spans 340 to 740. Pressing at its left end gives 0, the value it already has, so
    // nothing is heard; 540 gives 200 / 400 * 10 = 5, and 740 gives 10. Releasing at the same
    // place changes nothing more.
    Gesture({{340, 960}, {540, 960}, {740, 960}, {740, 960}});
    EXPECT_EQ(heard, (std::vector<float>{5.0f, 10.0f}));
    EXPECT_EQ(slider->value(), 10.0f);
    EXPECT_EQ(fill->anchorMax().x, 1.0f);
    // With whole numbers a value halfway between two is rounded up: 2.5 becomes 3.
    slider->SetValue(2.5f);
    EXPECT_EQ(slider->value(), 3.0f);

    RectTransform* box = Rect("Box", {80, 80}, {0, 300});
    box->gameObject().AddComponent<engine::Image>();
    auto* toggle = box->gameObject().AddComponent<engine::Toggle>();
    std::vector<bool> states;
    toggle->onValueChanged.AddForever([&states](bool on) { states.push_back(on); });
    // The box is 300 above the centre, at 960 + 300 = 1260. It starts off, so the first click
    // reports true and the second false.
    Gesture({{540, 1260}, {540, 1260}});
    Gesture({{540, 1260}, {540, 1260}});
    EXPECT_EQ(states, (std::vector<bool>{true, false}));
}

// Where a slider's fill and handle stand, anchors and placement.
std::vector<float> SliderParts(const RectTransform& fill, const RectTransform& handle) {
    std::vector<float> out;
    for (const RectTransform* rt : {&fill, &handle}) {
        const glm::vec3 p = rt->transform().localPosition();
        out.insert(out.end(), {rt->anchorMin().x, rt->anchorMin().y, rt->anchorMax().x, rt->anchorMax().y, p.x, p.y, p.z});
    }
    return out;
}

// Each change here reaches a slider's visuals other than through its value;
// its next frame must show it as setting the visuals afresh would, where the
// fill's own Apply puts it. Out of any canvas, nothing else lays it out.
TEST_F(UiEventsTest, SliderVisualsFollowEveryChangeOnTheNextFrame) {
    // One slider and the chain above it: outer holds track, track holds area, and area holds fill
    // and handle. The spare under outer serves as another parent or another fill.
    struct Parts {
        engine::Slider* slider;
        RectTransform* outer;
        RectTransform* track;
        RectTransform* area;
        RectTransform* fill;
        RectTransform* handle;
        RectTransform* spare;
    };
    // A change to make and whether it must show. With moves false, the parts must look after the
    // next frame just as they did before the change.
    struct Case {
        const char* what;
        std::function<void(Parts&)> change;
        bool moves = true;
    };
    // The value stays at 3 throughout, so a new range alone moves the fill: 3 of 0 to 10 is 0.3 of
    // the way, 3 of -5 to 10 is 8 / 15, and 3 of 0 to 4 is 0.75. Where a rectangle is written to
    // directly, the slider has to undo it. With the handle dropped, the old one is simply left
    // where it stood.
    const Case cases[] = {
        {"nothing", [](Parts&) {}, false},
        {"lowest value", [](Parts& p) { p.slider->minValue = -5.0f; }},
        {"highest value", [](Parts& p) { p.slider->maxValue = 4.0f; }},
        {"direction", [](Parts& p) { p.slider->direction = engine::Slider::Direction::TopToBottom; }},
        // Put back as the value gives them.
        {"fill anchors written straight", [](Parts& p) { p.fill->SetAnchorMax({0.1f, 0.2f}); }, false},
        {"fill pivot", [](Parts& p) { p.fill->SetPivot({0.0f, 1.0f}); }},
        {"fill moved on its transform", [](Parts& p) { p.fill->transform().SetLocalPosition({7, 8, 0}); }, false},
        {"parent resized", [](Parts& p) { p.area->SetSizeDelta({-60, -10}); }},
        {"parent pivot", [](Parts& p) { p.area->SetPivot({0.0f, 0.0f}); }},
        {"resized three levels up", [](Parts& p) { p.outer->SetSizeDelta({900, 300}); }},
        {"fill under another parent", [](Parts& p) { p.fill->transform().SetParent(&p.spare->transform(), false); }},
        {"another fill", [](Parts& p) { p.slider->fillRect = p.spare; }},
        {"no handle", [](Parts& p) { p.slider->handleRect = nullptr; }, false},
        {"rectangle taken from the parent",
         [](Parts& p) { engine::Object::DestroyImmediate(p.area->gameObject().GetComponent<RectTransform>()); }},
    };
    for (const Case& c : cases) {
        // Created without a parent, so the tree is under no canvas, and each case starts from a
        // fresh one.
        RectTransform* loose = RectTransform::Create("Loose", nullptr);
        loose->SetSizeDelta({1000, 1000});
        Parts p{};
        p.outer = RectTransform::Create("Outer", loose);
        p.outer->SetSizeDelta({600, 200});
        p.track = RectTransform::Create("Track", p.outer);
        p.track->Stretch();
        p.track->SetSizeDelta({-40, -40});
        p.area = RectTransform::Create("Area", p.track);
        p.area->Stretch();
        p.fill = RectTransform::Create("Fill", p.area);
        p.handle = RectTransform::Create("Handle", p.area);
        p.handle->SetSizeDelta({20, 20});
        p.spare = RectTransform::Create("Spare", p.outer);
        p.slider = p.track->gameObject().AddComponent<engine::Slider>();
        p.slider->maxValue = 10.0f;
        p.slider->fillRect = p.fill;
        p.slider->handleRect = p.handle;
        p.slider->SetValueWithoutNotify(3.0f);
        // Reads through p on each call, so it follows what a change does to the parts. The spare
        // is included because some changes make it the fill; it is passed twice only because
        // SliderParts takes two rectangles.
        const auto parts = [&p] {
            std::vector<float> out = SliderParts(*p.fill, *p.handle);
            const std::vector<float> spare = SliderParts(*p.spare, *p.spare);
            out.insert(out.end(), spare.begin(), spare.end());
            return out;
        };
        // Lets the slider settle before the state is recorded, so that any later difference comes
        // from the change.
        RunFrames(2);
        const std::vector<float> before = parts();

        c.change(p);
        RunFrames(1);
        const std::vector<float> shown = parts();
        // Setting the same value again lays the visuals out afresh. If that alters them, the frame
        // before had missed part of the change.
        p.slider->SetValueWithoutNotify(p.slider->value());
        EXPECT_EQ(parts(), shown) << c.what;
        // Placed where its own Apply puts it.
        for (RectTransform* rt : {p.fill, p.handle, p.spare}) rt->Apply();
        EXPECT_EQ(parts(), shown) << c.what;
        if (c.moves) EXPECT_NE(shown, before) << c.what;
        else EXPECT_EQ(shown, before) << c.what;

        // Destroying the root at once takes the whole tree with it, so no slider from this case
        // runs in the next one's frames.
        engine::Object::DestroyImmediate(&loose->gameObject());
    }
}

// Unseen, a slider follows only the values set on it; once frames are shown
// it takes up every other change on the first of them.
TEST_F(UiEventsTest, AnUnseenSliderTakesUpItsChangesOnTheFirstShownFrame) {
    auto& app = engine::Application::Instance();
    // The backend's flag decides whether frames count as shown; false stands for a screen that
    // nobody sees.
    app.SetBackend(std::make_unique<SixtiethFrames>(false));
    RectTransform* track = Rect("Track", {400, 40});
    auto* slider = track->gameObject().AddComponent<engine::Slider>();
    slider->maxValue = 10.0f;
    RectTransform* fill = Rect("Fill", {0, 0}, {}, track);
    slider->fillRect = fill;
    RunFrames(2);
    slider->SetValueWithoutNotify(3.0f);
    // Setting a value moves the fill straight away, without a frame: 3 / 10 = 0.3.
    EXPECT_FLOAT_EQ(fill->anchorMax().x, 0.3f);
    // Changes the range without setting a value, so the fill has to catch up later: once a frame
    // is shown, 3 / 5 = 0.6.
    slider->maxValue = 5.0f;
    RunFrames(2);
    app.SetBackend(std::make_unique<SixtiethFrames>(true));
    RunFrames(1);
    EXPECT_FLOAT_EQ(fill->anchorMax().x, 0.6f);
    // The application is a single shared instance, so the backend is taken out again before other
    // tests run.
    app.SetBackend(nullptr);
}

// Stands in for something in the game that can be pressed, and counts the presses that reach it.
class GameTarget : public engine::PointerTarget {
public:
    int presses = 0;
    void OnPointerDown(const engine::PointerEventData&) override { ++presses; }
};

TEST_F(UiEventsTest, InterfaceTakesPressesAndTheBackKeyBeforeTheGame) {
    engine::GameObject* game = engine::GameObject::Create("Game");
    game->AddComponent<engine::EventSystem>();
    auto* target = game->AddComponent<GameTarget>();
    Rect("Panel", {300, 300})->gameObject().AddComponent<engine::Image>();
    // On the panel: the game hears nothing; beside it: the game does.
    Touch(engine::TouchPhase::Began, {540, 960});
    engine::EventSystem::Current()->Process(engine::Input::touches());
    Touch(engine::TouchPhase::Ended, {540, 960});
    engine::EventSystem::Current()->Process(engine::Input::touches());
    EXPECT_EQ(target->presses, 0);
    Touch(engine::TouchPhase::Began, {100, 100});
    engine::EventSystem::Current()->Process(engine::Input::touches());
    EXPECT_EQ(target->presses, 1);

    int taken = 0;
    bool take = true;
    // The handler captures take by reference, so changing the variable later changes its answer
    // without registering it again.
    engine::UiSystem::AddBackHandler(*canvas, [&] {
        ++taken;
        return take;
    });
    engine::InputFrame frame;
    frame.keysDown.push_back(engine::Key::Back);
    engine::Input::SetFrame(frame);
    engine::UiSystem::ProcessInput();
    EXPECT_EQ(taken, 1);
    // A handler that returns true uses the key up, so the game no longer sees it in this frame.
    EXPECT_FALSE(engine::Input::GetKeyDown(engine::Key::Back));
    take = false;
    // Sets the frame again, because the first pass removed the key from the input; the local frame
    // still holds it. This time the handler declines, and the key must remain for the game.
    engine::Input::SetFrame(frame);
    engine::UiSystem::ProcessInput();
    EXPECT_TRUE(engine::Input::GetKeyDown(engine::Key::Back));
}

// A handler whose owner is gone never answers, even after frames without
// the key, while an older one of a live owner still does.
TEST_F(UiEventsTest, ABackHandlerEndsWithItsOwner) {
    std::vector<std::string> heard;
    engine::GameObject* kept = engine::GameObject::Create("Kept");
    engine::GameObject* gone = engine::GameObject::Create("Gone");
    engine::UiSystem::AddBackHandler(*kept->AddComponent<engine::CanvasGroup>(), [&] {
        heard.push_back("kept");
        return true;
    });
    // Both handlers would take the key, so only one can answer, and the recorded name tells which.
    engine::UiSystem::AddBackHandler(*gone->AddComponent<engine::CanvasGroup>(), [&] {
        heard.push_back("gone");
        return true;
    });
    engine::Object::DestroyImmediate(gone);
    // A pass without the key comes first, so the handler must stay gone after ordinary frames as
    // well.
    engine::UiSystem::ProcessInput();
    engine::InputFrame frame;
    frame.keysDown.push_back(engine::Key::Back);
    engine::Input::SetFrame(frame);
    engine::UiSystem::ProcessInput();
    EXPECT_EQ(heard, (std::vector<std::string>{"kept"}));
    EXPECT_FALSE(engine::Input::GetKeyDown(engine::Key::Back));
}

TEST_F(UiEventsTest, InputFieldTakesKeysWhileFocusedUpToItsLimit) {
    RectTransform* rt = Rect("Field", {400, 80});
    rt->gameObject().AddComponent<engine::Image>();
    auto* field = rt->gameObject().AddComponent<engine::InputField>();
    field->characterLimit = 4;
    std::string ended;
    field->onEndEdit.AddForever([&ended](const std::string& text) { ended = text; });
    Gesture({{540, 960}, {540, 960}});
    // Typing needs the focus that the click gives, so the test stops here if the field did not get
    // it.
    ASSERT_TRUE(field->isFocused());
    field->AppendText("ab");
    // Two of the four places are taken, so only "cd" fits and the rest is dropped; the text is
    // cut, not refused as a whole.
    field->AppendText("cdef");
    EXPECT_EQ(field->text(), "abcd");
    // Leaving the field reports the finished text once more to the listener, already cut to the
    // limit.
    field->DeactivateInputField();
    EXPECT_EQ(ended, "abcd");
}

}  // namespace
