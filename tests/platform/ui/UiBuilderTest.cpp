/*
 * Builds interface parts through the builder's static calls and checks the rectangles, image types
 * and press behaviour that result. Most geometry is measured against one 1000 x 800 parent, after
 * a forced layout pass, so the expected numbers do not depend on where the canvas puts that
 * parent. The panel and bar cases use rectangles of their own and read the components that the
 * builder returns.
 */
#include "UiKit.h"

#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiBuilder.h"

#include <array>

namespace {

using engine::Anchor;
using engine::RectTransform;
using engine::UiBuilder;
using uikit::UiKitTest;

class UiBuilderTest : public UiKitTest {
protected:
    // A 1000 x 800 panel in the middle of the canvas.
    void SetUp() override {
        // The test framework calls only this override, so the base set-up has to be called by
        // hand, and before Rect is used.
        UiKitTest::SetUp();
        parent = Rect("Parent", {1000.0f, 800.0f});
    }
    // The rectangle from the parent's lower left corner, after a layout pass.
    glm::vec4 InParent(const RectTransform& rect) {
        canvas->UpdateLayout();
        const auto mine = rect.GetWorldCorners();
        const auto base = parent->GetWorldCorners();
        // Corner 0 is the lower left and corner 2 the upper right, so their difference is the
        // size, and subtracting the parent's corner 0 makes the position relative.
        return {mine[0].x - base[0].x, mine[0].y - base[0].y, mine[2].x - mine[0].x, mine[2].y - mine[0].y};
    }
    void ExpectAt(const RectTransform& rect, glm::vec4 expected, int label = 0) {
        const glm::vec4 at = InParent(rect);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(at[i], expected[i], 0.01f) << rect.gameObject().name() << " " << label;
    }
    RectTransform* parent = nullptr;
};

TEST_F(UiBuilderTest, AnchorsPlaceAtTheirPointOrStretchAlongTheirEdge) {
    // The offset adds to the place the anchor gives. TopLeft has x = 10 and y = 800 - 50 - 20 =
    // 730; Centre has x = 450 + 10 = 460 and y = 375 - 20 = 355. A stretched side ignores the size
    // and loses both insets: StretchTop is 1000 - 60 = 940 wide and starts at 30 + 10 = 40.
    struct Case {
        Anchor anchor;
        glm::vec4 expected;  // x, y, width, height in the parent
    };
    // 100 x 50, moved 10 right and 20 down; stretched sides are inset by 30.
    const std::array<Case, 15> cases{{
        {Anchor::TopLeft, {10, 730, 100, 50}},      {Anchor::Top, {460, 730, 100, 50}},
        {Anchor::TopRight, {910, 730, 100, 50}},    {Anchor::Left, {10, 355, 100, 50}},
        {Anchor::Centre, {460, 355, 100, 50}},      {Anchor::Right, {910, 355, 100, 50}},
        {Anchor::BottomLeft, {10, -20, 100, 50}},   {Anchor::Bottom, {460, -20, 100, 50}},
        {Anchor::BottomRight, {910, -20, 100, 50}}, {Anchor::StretchTop, {40, 730, 940, 50}},
        {Anchor::StretchMiddle, {40, 355, 940, 50}}, {Anchor::StretchBottom, {40, -20, 940, 50}},
        {Anchor::StretchLeft, {10, 10, 100, 740}},  {Anchor::StretchRight, {910, 10, 100, 740}},
        {Anchor::Stretch, {40, 10, 940, 740}},
    }};
    for (const Case& c : cases) {
        RectTransform* rect = UiBuilder::Node(*parent, "Placed", {c.anchor, {100.0f, 50.0f}, {10.0f, -20.0f}, {30.0f, 30.0f}});
        ExpectAt(*rect, c.expected, static_cast<int>(c.anchor));
        rect->gameObject().SetActive(false);
    }
}

TEST_F(UiBuilderTest, ColumnStacksTopDownAndRowSharesItsWidth) {
    UiBuilder::Column(*parent, {{20, 20, 10, 10}, 15.0f, engine::TextAnchor::UpperLeft, false, true});
    RectTransform* first = UiBuilder::Node(*parent, "First");
    UiBuilder::Ask(*first, {-1.0f, 100.0f});
    RectTransform* row = UiBuilder::Node(*parent, "Row");
    UiBuilder::Ask(*row, {-1.0f, 120.0f});
    UiBuilder::Row(*row, {{}, 40.0f, engine::TextAnchor::MiddleLeft, true, false});
    const engine::ButtonStyle style{{nullptr, glm::vec4(1.0f), false}, {30, glm::vec4(1.0f)}, 80.0f};
    const auto left = UiBuilder::TextButton(*row, "Confirm", style, "Yes");
    const auto right = UiBuilder::TextButton(*row, "Cancel", style, "No");

    // The column pads 20 at the sides and 10 at the top, so the first child is 1000 - 40 = 960
    // wide and starts at 800 - 10 - 100 = 690. The row follows after the gap of 15: 690 - 15 - 120
    // = 555.
    ExpectAt(*first, {20, 690, 960, 100});
    ExpectAt(*row, {20, 555, 960, 120});
    // Two flexible buttons share the row less its gap, each at the style's height.
    ExpectAt(*RectTransform::Of(&left.button->gameObject()), {20, 575, 460, 80});
    // Each button is (960 - 40) / 2 = 460 wide, so the second starts at 20 + 460 + 40 = 520.
    // Centred in the row's 120, a height of 80 starts at 555 + 20 = 575.
    ExpectAt(*RectTransform::Of(&right.button->gameObject()), {520, 575, 460, 80});
    EXPECT_EQ(right.label->text, "No");
    EXPECT_EQ(right.button->gameObject().name(), "Cancel");
    // The button's back takes the press, its label does not.
    EXPECT_TRUE(right.button->targetGraphic->raycastTarget);
    EXPECT_FALSE(right.label->raycastTarget);
}

TEST_F(UiBuilderTest, APanelIsSlicedOnlyWhenItsPictureHasBorders) {
    const std::vector<std::uint8_t> white(16 * 16 * 4, 255);
    const auto framed = engine::Sprite::FromPixels("framed", 16, 16, white, glm::vec4(4.0f));
    const auto plain = engine::Sprite::FromPixels("plain", 16, 16, white);
    EXPECT_EQ(UiBuilder::Panel(*Rect("A", {50, 50}), {framed, glm::vec4(1.0f), false})->type, engine::Image::Type::Sliced);
    EXPECT_EQ(UiBuilder::Panel(*Rect("B", {50, 50}), {plain, glm::vec4(1.0f), false})->type, engine::Image::Type::Simple);
    engine::Image* none = UiBuilder::Panel(*Rect("C", {50, 50}), {nullptr, {0.2f, 0.3f, 0.4f, 0.5f}, true});
    EXPECT_EQ(none->type, engine::Image::Type::Simple);
    EXPECT_EQ(none->color, glm::vec4(0.2f, 0.3f, 0.4f, 0.5f));
    EXPECT_TRUE(none->raycastTarget);
}

TEST_F(UiBuilderTest, ABarShowsItsValueAndTakesNoPress) {
    RectTransform* rect = Rect("Bar", {400, 40});
    engine::Slider* bar = UiBuilder::Bar(*rect, {nullptr, glm::vec4(0.5f), glm::vec4(1.0f)});
    bar->SetValue(0.25f);
    RunFrames(1);
    EXPECT_FALSE(bar->IsInteractable());
    // A value of 0.25 on a bar 400 wide gives a fill of 100.
    EXPECT_NEAR(bar->fillRect->size().x, 100.0f, 0.01f);
    EXPECT_EQ(engine::UiSystem::Raycast({540.0f, 960.0f}), nullptr);
}

}  // namespace
