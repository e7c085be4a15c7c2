/*
 * Checks the text description of the visible interface and what is made from it. Collect gathers
 * the elements on screen after a frame; Describe turns them into lines, and Signature into a
 * string for comparing screens. FindInteractable looks up by name an element that a tap would
 * reach. The cases mix hidden, faded, covered and disabled elements to settle which are left out
 * and which are only marked.
 */
#include "UiKit.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiDump.h"

#include <string>
#include <vector>

namespace {

using engine::RectTransform;
using engine::UiDump;
using engine::UiElement;
using UiDumpTest = uikit::UiKitTest;

// The image is added so that the button has a graphic for presses to hit.
engine::Button* MakeButton(RectTransform& rt) {
    rt.gameObject().AddComponent<engine::Image>();
    return rt.gameObject().AddComponent<engine::Button>();
}

// Returns the first element of that name, or null. The pointer leads into the given vector, so it
// is valid only while that vector lives unchanged.
const UiElement* Named(const std::vector<UiElement>& elements, const std::string& name) {
    for (const UiElement& e : elements)
        if (e.name == name) return &e;
    return nullptr;
}

TEST_F(UiDumpTest, ShowsNamesTextsRectanglesAndWhatATapReaches) {
    RectTransform* play = Rect("Play", {300, 100}, {0, -400});
    MakeButton(*play);
    RectTransform* label = Rect("Label", {300, 100}, {}, play);
    label->gameObject().AddComponent<engine::Text>()->text = "Go \"now\"\nplease";
    MakeButton(*Rect("Locked", {200, 100}, {0, 400}))->interactable = false;
    // Drawn later over the middle, so the button under it takes no tap.
    MakeButton(*Rect("Covered", {200, 100}));
    Rect("Cover", {400, 400})->gameObject().AddComponent<engine::Image>();
    // Faded spans 740 to 940 across, beside the cover, which ends at 740. The button inside it is
    // therefore missing because its group's alpha is zero, not because something hides it.
    RectTransform* faded = Rect("Faded", {200, 100}, {300, 0});
    faded->gameObject().AddComponent<engine::CanvasGroup>()->alpha = 0.0f;
    MakeButton(*Rect("Inside", {50, 50}, {}, faded));
    Rect("Gone", {10, 10})->gameObject().SetActive(false);
    RunFrames(1);

    const std::vector<UiElement> elements = UiDump::Collect();
    EXPECT_EQ(Named(elements, "Faded"), nullptr);
    EXPECT_EQ(Named(elements, "Inside"), nullptr);
    EXPECT_EQ(Named(elements, "Gone"), nullptr);
    const std::vector<std::string> lines = UiDump::Describe(elements);
    // Each level indents by two spaces, and a rectangle is its lower-left corner and size: Play
    // starts at 540 - 150 = 390 and 960 - 400 - 50 = 510. Quotes and line breaks in a text are
    // escaped, so each element stays on one line.
    const std::vector<std::string> expected{
        "Canvas [0,0 1080x1920]",
        "  Play [390,510 300x100] tap",
        "    Label [390,510 300x100] \"Go \\\"now\\\"\\nplease\"",
        "  Locked [440,1310 200x100] off",
        "  Covered [440,910 200x100] off",
        "  Cover [340,760 400x400]",
    };
    EXPECT_EQ(lines, expected);

    const auto found = UiDump::FindInteractable("Play");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->centre(), glm::vec2(540, 560));
    // The names cover a disabled button, a covered one, one in a faded group, an element that is
    // no button, and a name that does not exist.
    for (const char* name : {"Locked", "Covered", "Inside", "Label", "Nothing"})
        EXPECT_FALSE(UiDump::FindInteractable(name)) << name;
}

TEST_F(UiDumpTest, TheSignatureChangesWithTheScreenNotWithItsTexts) {
    RectTransform* score = Rect("Score", {300, 100});
    auto* text = score->gameObject().AddComponent<engine::Text>();
    engine::Button* pause = MakeButton(*Rect("Pause", {100, 100}, {400, 800}));
    RunFrames(1);
    const std::string before = UiDump::Signature(UiDump::Collect());
    text->text = "1200";
    score->SetAnchoredPosition({0, 30});
    RunFrames(1);
    EXPECT_EQ(UiDump::Signature(UiDump::Collect()), before);
    // No frame runs after this change, so Collect has to read the button's state when it is
    // called.
    pause->interactable = false;
    EXPECT_NE(UiDump::Signature(UiDump::Collect()), before);
}

TEST_F(UiDumpTest, LongTextsAreCutAtACharacterBoundary) {
    // One byte short of the limit, so that the two-byte character added next straddles it. Cutting
    // at the limit itself would leave half a character; the text must end before it, with dots to
    // show the cut. The second escape ends at the t, which is not a hexadecimal digit.
    std::string longText(UiDump::maxTextBytes - 1, 'a');
    longText += "\xC3\xA9tude";
    UiElement element;
    element.name = "Title";
    element.text = longText;
    const std::string line = UiDump::Describe({element}).front();
    EXPECT_EQ(line, "Title [0,0 0x0] \"" + std::string(UiDump::maxTextBytes - 1, 'a') + "...\"");
}

}  // namespace
