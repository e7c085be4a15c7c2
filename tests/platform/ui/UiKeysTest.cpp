// The interface walked by keys: the arrows move the focus over the buttons
// a press could reach, Enter or Space presses the focused one, and with none
// focused the key taps the scene where the screen waits for a tap.
#include "UiKit.h"
#include "platform/input/EventSystem.h"
#include "platform/input/PointerTarget.h"
#include "platform/ui/Image.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/InputField.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Toggle.h"

#include <string>
#include <vector>

namespace {

using engine::Key;
using engine::RectTransform;
using uikit::UiKitTest;

// Counts presses and lifts apart, so a test can tell a whole tap from a press that is never let
// go.
class TapTarget : public engine::PointerTarget {
public:
    int presses = 0;
    int lifts = 0;
    void OnPointerDown(const engine::PointerEventData&) override { ++presses; }
    void OnPointerUp(const engine::PointerEventData&) override { ++lifts; }
};

// Drives the interface's input stage one key at a time, without the frame loop, and logs clicks by
// button name in the order they come, so a test can check which button was pressed and how often.
class UiKeysTest : public UiKitTest {
protected:
    engine::Button* AddButton(const char* name, glm::vec2 at) {
        RectTransform* rt = Rect(name, {300, 120}, at);
        auto* image = rt->gameObject().AddComponent<engine::Image>();
        auto* button = rt->gameObject().AddComponent<engine::Button>();
        button->targetGraphic = image;
        // The handler keeps the bare pointer and reads it when the click comes, so the name must
        // outlive the button; the callers here pass string literals.
        button->onClick.AddForever([this, name] { clicks.push_back(name); });
        return button;
    }
    // One frame's input stage with this key pressed.
    static void Press(Key key) {
        // The frame stays set after the input stage has run, which lets a test ask GetKeyDown
        // afterwards whether the interface took the key or left it.
        engine::InputFrame frame;
        frame.keysDown.push_back(key);
        engine::Input::SetFrame(frame);
        engine::UiSystem::ProcessInput();
    }
    static std::string Focused() {
        const engine::Selectable* focused = engine::UiSystem::focused();
        return focused != nullptr ? focused->gameObject().name() : "none";
    }

    std::vector<std::string> clicks;
};

// A frame without a finger or a key still lets go of a focused control
// that was hidden or made unpressable, as a frame with input does.
TEST_F(UiKeysTest, AFrameWithoutInputLetsGoOfAFocusedControlThatWentAway) {
    for (const bool hide : {true, false}) {
        engine::Button* button = AddButton(hide ? "Hidden" : "Unpressable", {0, 0});
        // With nothing focused, the first arrow gives the focus to a button instead of moving it.
        Press(Key::Down);
        ASSERT_EQ(Focused(), button->gameObject().name());
        // This empty frame stays set for the second ProcessInput below as well, so only the change
        // to the button can take the focus away.
        engine::Input::SetFrame({});
        engine::UiSystem::ProcessInput();
        EXPECT_EQ(Focused(), button->gameObject().name()) << "kept while it is there";
        if (hide) button->gameObject().SetActive(false);
        else button->interactable = false;
        engine::UiSystem::ProcessInput();
        EXPECT_EQ(Focused(), "none");
        button->gameObject().SetActive(false);
    }
}

TEST_F(UiKeysTest, TheArrowsWalkTheReachableButtonsAndEnterPressesTheFocusedOne) {
    AddButton("Top", {0, 400});
    engine::Button* middle = AddButton("Middle", {0, 0});
    AddButton("Right", {350, 0});
    AddButton("Bottom", {0, -400});
    // Lies on the way from Middle down to Bottom, so the walk would stop here if a hidden button
    // counted.
    AddButton("Hidden", {0, -200})->gameObject().SetActive(false);
    // Under a panel drawn over it: a press there would not reach it.
    AddButton("Covered", {0, -700});
    // Made after the button and larger than it, 400 x 200 over 300 x 120, so no part of Covered is
    // left to press.
    Rect("Panel", {400, 200}, {0, -700})->gameObject().AddComponent<engine::Image>();

    // The first Down only enters the walk, at Top. The second Down on Bottom stays put, because
    // the one button further down, Covered, cannot be reached.
    const struct {
        Key key;
        const char* focused;
    } walk[] = {{Key::Down, "Top"},      {Key::Down, "Middle"}, {Key::Right, "Right"}, {Key::Left, "Middle"},
                {Key::Down, "Bottom"},   {Key::Down, "Bottom"}, {Key::Up, "Middle"}};
    for (const auto& step : walk) {
        Press(step.key);
        EXPECT_EQ(Focused(), step.focused) << engine::Input::KeyName(step.key);
    }
    // Drawn with a ring just outside it, and only it.
    const engine::UiDrawList& list = engine::UiSystem::Build();
    // The ring is recorded under the button itself and the face under its image, which is why the
    // two can be measured apart. Bounds hold a corner in x and y and the extent in z and w.
    EXPECT_EQ(list.QuadsOf(middle).size(), 4u);
    const glm::vec4 ring = list.BoundsOf(middle), face = list.BoundsOf(middle->targetGraphic.Get());
    EXPECT_LT(ring.x, face.x);
    EXPECT_LT(ring.y, face.y);
    EXPECT_GT(ring.x + ring.z, face.x + face.z);
    EXPECT_GT(ring.y + ring.w, face.y + face.w);
    // Top held the focus at the start of the walk, so a ring left behind on it would show here.
    EXPECT_TRUE(list.QuadsOf(engine::GameObject::Find("Top")->GetComponent<engine::Button>()).empty());
    Press(Key::Enter);
    EXPECT_EQ(clicks, std::vector<std::string>{"Middle"});
    EXPECT_FALSE(engine::Input::GetKeyDown(Key::Enter)) << "the interface took the key";
    Press(Key::Space);
    EXPECT_EQ(clicks, (std::vector<std::string>{"Middle", "Middle"}));

    // A focused button that goes away leaves nothing focused.
    middle->gameObject().SetActive(false);
    // Still two clicks after this Enter: the hidden button must not be pressed by the key that
    // finds it gone.
    Press(Key::Enter);
    EXPECT_EQ(Focused(), "none");
    EXPECT_EQ(clicks.size(), 2u);
    EXPECT_TRUE(engine::UiSystem::Build().QuadsOf(middle).empty());
}

TEST_F(UiKeysTest, AFocusedToggleFlipsAsAClickFlipsIt) {
    AddButton("Songs", {0, 0});
    RectTransform* rt = Rect("Favourites", {300, 120}, {-400, 0});
    rt->gameObject().AddComponent<engine::Image>();
    auto* tab = rt->gameObject().AddComponent<engine::Toggle>();
    Press(Key::Down);
    // Favourites lies 400 to the left of Songs, so this arrow moves the focus onto the toggle
    // without pressing anything, as the empty click list confirms at the end.
    Press(Key::Left);
    ASSERT_EQ(Focused(), "Favourites");
    Press(Key::Enter);
    EXPECT_TRUE(tab->isOn());
    Press(Key::Space);
    EXPECT_FALSE(tab->isOn());
    EXPECT_TRUE(clicks.empty());
}

// Six rows in a view that shows two: past the last one shown, the list moves
// on and the next press reaches the rows it brought into view.
TEST_F(UiKeysTest, PastTheLastRowShownAScrollingListMovesOn) {
    // The view is 240 tall and each row takes a step of 120, so two rows fit. Row0 sits 300 above
    // the middle of the 720 tall content, which leaves a margin of 10 above it.
    RectTransform* view = Rect("View", {400, 240});
    view->gameObject().AddComponent<engine::Image>();
    view->gameObject().AddComponent<engine::Mask>();
    auto* scroll = view->gameObject().AddComponent<engine::ScrollRect>();
    scroll->horizontal = false;
    RectTransform* content = Rect("Content", {400, 720}, {}, view);
    // Hung from the top edge of the view, so at position zero the first rows show, and a growing y
    // brings later rows up into view.
    content->SetAnchorMin(glm::vec2(0.5f, 1.0f));
    content->SetAnchorMax(glm::vec2(0.5f, 1.0f));
    content->SetPivot(glm::vec2(0.5f, 1.0f));
    content->SetAnchoredPosition({0, 0});
    scroll->content = content;
    const char* rows[] = {"Row0", "Row1", "Row2", "Row3", "Row4", "Row5"};
    for (int i = 0; i < 6; ++i) {
        RectTransform* row = Rect(rows[i], {380, 100}, {0, 300.0f - 120.0f * static_cast<float>(i)}, content);
        row->gameObject().AddComponent<engine::Image>();
        row->gameObject().AddComponent<engine::Button>()->targetGraphic = row->gameObject().GetComponent<engine::Image>();
    }
    canvas->UpdateLayout();
    std::vector<std::string> reached;
    // A press may only scroll and leave the focus where it was, so a repeated name is recorded
    // once. The limit of 12 presses ends the loop if the list gets stuck.
    for (int press = 0; press < 12 && Focused() != "Row5"; ++press) {
        Press(Key::Down);
        if (reached.empty() || reached.back() != Focused()) reached.push_back(Focused());
        // Gives the list frames in which to move before the next press looks for a row to reach.
        RunFrames(30);
    }
    EXPECT_EQ(reached, (std::vector<std::string>{"Row0", "Row1", "Row2", "Row3", "Row4", "Row5"}));
    // The content is 720 - 240 = 480 taller than the view, so more than 400 means it is close to
    // its end.
    EXPECT_GT(content->anchoredPosition().y, 400.0f) << "the list moved its last rows into view";
}

TEST_F(UiKeysTest, WithNothingFocusedAKeyTapsTheSceneWhereNoInterfaceLies) {
    engine::GameObject* game = engine::GameObject::Create("Game");
    game->AddComponent<engine::EventSystem>();
    auto* panel = game->AddComponent<TapTarget>();
    const auto frames = [](int n) {
        for (int i = 0; i < n; ++i) {
            // These frames carry no input of their own, so whatever the target counts comes from
            // the key pressed before them.
            engine::Input::SetFrame({});
            engine::EventSystem::Current()->Process(engine::Input::touches());
        }
    };
    Press(Key::Space);
    frames(3);
    EXPECT_EQ(panel->presses, 1);
    EXPECT_EQ(panel->lifts, 1);

    // Over the interface the key taps nothing.
    Rect("Dialog", {600, 600})->gameObject().AddComponent<engine::Image>();
    // The dialog has an image but nothing to focus, so this key could only tap, and the count must
    // stay at the one press from before.
    Press(Key::Enter);
    frames(3);
    EXPECT_EQ(panel->presses, 1);
}

TEST_F(UiKeysTest, WhileARunIsPlayedTheArrowsLeaveTheFocusAlone) {
    AddButton("Pause", {0, 800});
    Press(Key::Down);
    ASSERT_EQ(Focused(), "Pause");
    engine::UiSystem::SetKeyWalking(false);
    // The focus goes as soon as walking is switched off, before another key or input pass comes.
    EXPECT_EQ(Focused(), "none");
    Press(Key::Left);
    EXPECT_EQ(Focused(), "none");
    EXPECT_TRUE(engine::Input::GetKeyDown(Key::Left));
}

TEST_F(UiKeysTest, WhileATextFieldIsEditedTheKeysAreItsOwn) {
    AddButton("Send", {0, 300});
    RectTransform* rt = Rect("Field", {400, 80}, {0, -300});
    rt->gameObject().AddComponent<engine::Image>();
    auto* field = rt->gameObject().AddComponent<engine::InputField>();
    Press(Key::Down);
    ASSERT_EQ(Focused(), "Send");
    // Send still holds the focus when editing starts, so Space or Enter would click it if the
    // field did not come first.
    field->ActivateInputField();
    Press(Key::Space);
    Press(Key::Enter);
    EXPECT_TRUE(clicks.empty());
    EXPECT_TRUE(engine::Input::GetKeyDown(Key::Enter)) << "left for the field, whose edit it ends";
}

}  // namespace
