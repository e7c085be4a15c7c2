/*
 * Checks how interface rectangles are placed and sized by anchors, canvas scale, layout groups and
 * content fitters, and when a canvas that has settled must lay out again. A typical test builds a
 * small tree under the fixture's 1080 x 1920 canvas, calls UpdateLayout, changes something and
 * compares the result with numbers worked out by hand or with the placement before the change.
 * Many then call LayoutRebuilder::Rebuild on the root, where false means that a full pass found
 * nothing left to move. Tests of later changes first lay out more than once, so that the change
 * meets a settled canvas.
 */
#include "UiKit.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Text.h"

#include <glm/glm.hpp>

#include <cmath>
#include <functional>
#include <vector>

namespace {

using engine::RectTransform;
using uikit::UiKitTest;
using UiLayoutTest = UiKitTest;

// Corners 0 and 2 are opposite each other, so their mean is the centre even when the rectangle is
// turned.
glm::vec2 ScreenCenter(const RectTransform& rt) {
    const auto corners = rt.GetWorldCorners();
    return glm::vec2(corners[0] + corners[2]) * 0.5f;
}

TEST_F(UiLayoutTest, AnchorsPivotAndSizeDeltaPlaceTheRectangle) {
    struct Case {
        glm::vec2 anchorMin, anchorMax, pivot, size, at;
        glm::vec2 center, extent;
    };
    // In the second case the anchor is the screen's top left, (0, 1920). The offset puts the pivot
    // at (20, 1890), and half of 300 x 100 from there gives the centre (170, 1840). In the third,
    // the width is 1080 - 80 = 1000, and the bottom edge at 10 plus half of 120 gives 70.
    const Case cases[] = {
        // Centred on the screen.
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 200}, {0, 0}, {540, 960}, {400, 200}},
        // Top-left corner, pivot at its own top left.
        {{0, 1}, {0, 1}, {0, 1}, {300, 100}, {20, -30}, {170, 1840}, {300, 100}},
        // Stretched across with a margin of 40 on each side.
        {{0, 0}, {1, 0}, {0.5f, 0}, {-80, 120}, {0, 10}, {540, 70}, {1000, 120}},
        // Whole parent.
        {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {540, 960}, {1080, 1920}},
    };
    for (const Case& c : cases) {
        // Earlier elements stay on the canvas; the root has no layout group, so they do not shift
        // the later ones.
        RectTransform* rt = RectTransform::Create("Element", root);
        rt->SetAnchorMin(c.anchorMin);
        rt->SetAnchorMax(c.anchorMax);
        rt->SetPivot(c.pivot);
        rt->SetSizeDelta(c.size);
        rt->SetAnchoredPosition(c.at);
        canvas->UpdateLayout();
        EXPECT_NEAR(ScreenCenter(*rt).x, c.center.x, 1e-3f);
        EXPECT_NEAR(ScreenCenter(*rt).y, c.center.y, 1e-3f);
        EXPECT_EQ(rt->size(), c.extent);
    }
}

TEST_F(UiLayoutTest, CanvasScalesTheReferenceToTheScreen) {
    struct Case {
        int width, height;
        float match, scale;
    };
    // A match of 0 takes the ratio of widths and 1 that of heights: 720 / 1920 = 0.375. At 540 x
    // 960 both ratios are 0.5, so the match makes no difference there.
    const Case cases[] = {
        {1080, 1920, 0.5f, 1.0f}, {540, 960, 0.5f, 0.5f}, {540, 960, 0.0f, 0.5f},
        // A landscape window: by height the whole portrait height fits.
        {1280, 720, 1.0f, 0.375f}, {1280, 720, 0.0f, 1280.0f / 1080.0f},
    };
    for (const Case& c : cases) {
        engine::Screen::SetSize(c.width, c.height);
        canvas->matchWidthOrHeight = c.match;
        EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4f);
        canvas->UpdateLayout();
        // The root is sized in reference units, so its width times the scale must give the
        // screen's width back: at 0.375 it is about 3413 units wide for 1280 pixels.
        EXPECT_NEAR(root->size().x * c.scale, static_cast<float>(c.width), 1e-2f);
    }
}

TEST_F(UiLayoutTest, ScaledAndRotatedRectanglesHitWhereTheyAreDrawn) {
    RectTransform* rt = Rect("Turned", {200, 100});
    // Twice 200 x 100 is 400 x 200. A point 190 from the centre is inside the half length of 200
    // but outside the half width of 100, so a hit test that left out the turn would get both
    // answers the wrong way round.
    rt->transform().SetLocalScale(glm::vec3(2.0f));
    rt->transform().SetLocalEulerAngles({0.0f, 0.0f, 90.0f});
    canvas->UpdateLayout();
    // Turned a quarter: 200 tall, 400 wide becomes 200 wide, 400 tall.
    EXPECT_TRUE(rt->ContainsScreenPoint({540, 960 + 190}));
    EXPECT_FALSE(rt->ContainsScreenPoint({540 + 190, 960}));
}

TEST_F(UiLayoutTest, VerticalGroupStacksChildrenWithPaddingAndSpacing) {
    RectTransform* list = Rect("List", {600, 1000});
    auto* group = list->gameObject().AddComponent<engine::VerticalLayoutGroup>();
    // The order is left, right, top, bottom: the sides take 20 off the width of 600, leaving rows
    // of 580, and the first row starts 20 below the top.
    group->padding = {10, 10, 20, 0};
    group->spacing = 5;
    // Without this the spare height of the list would be shared out among the rows, and they would
    // not keep their preferred heights.
    group->childForceExpandHeight = false;
    std::vector<RectTransform*> rows;
    for (float h : {100.0f, 50.0f, 70.0f}) {
        RectTransform* row = Rect("Row", {10, 10}, {}, list);
        row->gameObject().AddComponent<engine::LayoutElement>()->preferredHeight = h;
        rows.push_back(row);
    }
    canvas->UpdateLayout();
    const float top = 960 + 500;
    // Each top lies below the last by that row's height and the spacing: 20, then 20 + 100 + 5 =
    // 125, then 125 + 50 + 5 = 180.
    const float expectTops[] = {top - 20, top - 125, top - 180};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto corners = rows[i]->GetWorldCorners();
        EXPECT_NEAR(corners[1].y, expectTops[i], 1e-3f) << i;
        EXPECT_NEAR(rows[i]->size().x, 580.0f, 1e-3f);
    }
    // Spacing counts between rows only, two gaps for three rows, so the total is 250.
    EXPECT_NEAR(group->Preferred(engine::Axis::Vertical), 20 + 100 + 5 + 50 + 5 + 70, 1e-3f);
}

// No frame here has a drawing context: the pass a frame leaves pending runs
// when a rectangle is read, and reads what an eager pass would have made.
TEST_F(UiLayoutTest, FrameWithNothingDrawnLaysOutWhenARectangleIsRead) {
    RectTransform* list = Rect("List", {600, 1000});
    auto* group = list->gameObject().AddComponent<engine::VerticalLayoutGroup>();
    group->childForceExpandHeight = false;
    auto* first = Rect("First", {10, 10}, {}, list)->gameObject().AddComponent<engine::LayoutElement>();
    first->preferredHeight = 100;
    RectTransform* second = Rect("Second", {10, 10}, {}, list);
    second->gameObject().AddComponent<engine::LayoutElement>()->preferredHeight = 50;
    const float top = 960 + 500;
    // The frame leaves its pass pending, and the corners read next make it run, with Second
    // directly below First's 100.
    RunFrames(1);
    EXPECT_NEAR(second->GetWorldCorners()[1].y, top - 100, 1e-3f);
    first->preferredHeight = 300;
    RunFrames(1);
    EXPECT_TRUE(engine::UiSystem::layoutPending);
    // Read through each kind of reader, each on a fresh frame.
    const std::function<float()> readers[] = {
        [&] { return second->GetWorldCorners()[1].y; },
        [&] { return second->size().y == 50.0f ? top - 300 : 0.0f; },
        [&] {
            glm::vec2 local;
            return second->ScreenPointToLocal({540, top - 325}, local) && std::abs(local.y) < 1e-3f ? top - 300 : 0.0f;
        },
    };
    for (const auto& read : readers) {
        // The height already stands at 300 from the round before, so going to 301 and back gives
        // each reader a real change to catch up with.
        first->preferredHeight = 301;
        RunFrames(1);
        first->preferredHeight = 300;
        RunFrames(1);
        EXPECT_NEAR(read(), top - 300, 1e-3f);
        EXPECT_FALSE(engine::UiSystem::layoutPending);
    }
}

TEST_F(UiLayoutTest, ARectangleFollowsEveryChangeOfTheSizesAboveIt) {
    // Each rectangle stretches over its parent with a margin of 20 a side.
    const auto inset = [&](const char* name, RectTransform* parent) {
        RectTransform* rt = RectTransform::Create(name, parent);
        // Anchored to the corners of the parent, the size is the parent's plus the delta, so each
        // level takes 40 off both sides: three levels make 1080 x 1920 into 960 x 1800.
        rt->SetAnchors({0, 0}, {1, 1});
        rt->SetSizeDelta({-40, -40});
        rt->SetAnchoredPosition({0, 0});
        return rt;
    };
    struct Case {
        const char* what;
        std::function<void(RectTransform& outer, RectTransform& middle, RectTransform& other)> change;
        glm::vec2 size;
    };
    // With the outer delta at -240 the widths run 840, 800, 760. With the middle's right anchor at
    // a half it gets 1040 / 2 - 40 = 480, and the inner 440. Under the 280 square the middle is
    // 240 and the inner 200.
    const Case cases[] = {
        {"nothing", [](RectTransform&, RectTransform&, RectTransform&) {}, {960, 1800}},
        {"the outer size", [](RectTransform& outer, RectTransform&, RectTransform&) { outer.SetSizeDelta({-240, -40}); },
         {760, 1800}},
        {"the middle anchors", [](RectTransform&, RectTransform& middle, RectTransform&) { middle.SetAnchorMax({0.5f, 1}); },
         {440, 1800}},
        {"the middle moved under another",
         [](RectTransform&, RectTransform& middle, RectTransform& other) { middle.transform().SetParent(&other.transform(), false); },
         {200, 200}},
        {"a sibling added beside the inner", [&](RectTransform&, RectTransform& middle, RectTransform&) { inset("Sibling", &middle); },
         {960, 1800}},
    };
    for (const Case& c : cases) {
        RectTransform* outer = inset("Outer", root);
        RectTransform* other = Rect("Other", {280, 280});
        RectTransform* middle = inset("Middle", outer);
        RectTransform* inner = inset("Inner", middle);
        // Read before the change, so that what is kept must give way.
        EXPECT_EQ(inner->size(), glm::vec2(960, 1800));
        c.change(*outer, *middle, *other);
        // No UpdateLayout runs between the change and this read, so the size has to be worked out
        // from the new values of the parents at once.
        EXPECT_EQ(inner->size(), c.size) << c.what;
        // Between them these two take the whole tree along, also when the middle was moved under
        // the other one. The next case starts from an empty canvas.
        engine::Object::DestroyImmediate(&outer->gameObject());
        engine::Object::DestroyImmediate(&other->gameObject());
    }
}

TEST_F(UiLayoutTest, HorizontalGroupSharesSpareWidthByFlexibility) {
    RectTransform* bar = Rect("Bar", {1000, 100});
    auto* group = bar->gameObject().AddComponent<engine::HorizontalLayoutGroup>();
    // With expanding on, Fixed would get part of the spare width too; off, only flexibility
    // decides.
    group->childForceExpandWidth = false;
    RectTransform* fixed = Rect("Fixed", {1, 1}, {}, bar);
    fixed->gameObject().AddComponent<engine::LayoutElement>()->preferredWidth = 200;
    RectTransform* grow = Rect("Grow", {1, 1}, {}, bar);
    auto* element = grow->gameObject().AddComponent<engine::LayoutElement>();
    element->preferredWidth = 100;
    element->flexibleWidth = 1;
    canvas->UpdateLayout();
    EXPECT_NEAR(fixed->size().x, 200.0f, 1e-3f);
    // The preferred widths use 300 of 1000, and the one flexible child takes the remaining 700 on
    // top of its own 100.
    EXPECT_NEAR(grow->size().x, 800.0f, 1e-3f);
    EXPECT_NEAR(grow->size().y, 100.0f, 1e-3f);
}

TEST_F(UiLayoutTest, FitterFollowsGroupAndIgnoresLaidOutSkips) {
    RectTransform* box = Rect("Box", {500, 10});
    auto* group = box->gameObject().AddComponent<engine::VerticalLayoutGroup>();
    // The two rows of 40 and the padding of 30 above and below make 140. The badge and the hidden
    // row, with its 500, must add nothing.
    group->padding = {0, 0, 30, 30};
    auto* fitter = box->gameObject().AddComponent<engine::ContentSizeFitter>();
    fitter->verticalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
    for (int i = 0; i < 2; ++i) Rect("Row", {1, 1}, {}, box)->gameObject().AddComponent<engine::LayoutElement>()->preferredHeight = 40;
    RectTransform* ignored = Rect("Badge", {1, 1}, {}, box);
    ignored->gameObject().AddComponent<engine::LayoutElement>()->ignoreLayout = true;
    RectTransform* hidden = Rect("Hidden", {1, 1}, {}, box);
    hidden->gameObject().AddComponent<engine::LayoutElement>()->preferredHeight = 500;
    hidden->gameObject().SetActive(false);
    engine::LayoutRebuilder::ForceRebuildLayoutImmediate(*box);
    EXPECT_NEAR(box->size().y, 140.0f, 1e-3f);
}

TEST_F(UiLayoutTest, FitterSizesToWrappedText) {
    RectTransform* rt = Rect("Label", {300, 10});
    auto* text = rt->gameObject().AddComponent<engine::Text>();
    text->fontSize = 40;
    text->text = "one two three four five six seven";
    auto* fitter = rt->gameObject().AddComponent<engine::ContentSizeFitter>();
    // Only the height is fitted. The width stays at 300, and that is the width the text wraps to
    // when its height is asked for.
    fitter->verticalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
    engine::LayoutRebuilder::ForceRebuildLayoutImmediate(*rt);
    const engine::Text::Layout layout = text->LayoutFor(300.0f);
    EXPECT_GE(layout.lines, 3);
    // The fitter may round the text's height to a whole unit, hence the tolerance of 1.
    EXPECT_NEAR(rt->size().y, std::ceil(layout.size.y), 1.0f);
    EXPECT_LE(layout.size.x, 300.0f);
}

// Where every rectangle under the root is drawn, top down.
std::vector<float> Placements(const RectTransform& root) {
    std::vector<float> out;
    // Switched-off rectangles are included, so hiding one does not shorten the list. A difference
    // between two lists then means that something moved, not merely that an object went out of
    // sight.
    for (const RectTransform* rt : root.gameObject().GetComponentsInChildren<RectTransform>(true))
        for (const glm::vec3& corner : rt->GetWorldCorners()) out.insert(out.end(), {corner.x, corner.y, corner.z});
    return out;
}

// A settled canvas skips passes that would change nothing; each change here
// needs a pass, so the canvas must lay out again and leave nothing for
// another full pass to move.
TEST_F(UiLayoutTest, SettledCanvasLaysOutAgainAfterEveryKindOfChange) {
    // Two branches with different needs: a panel with a group and a fitter, whose rows depend on
    // each other, and a free rectangle with a stretched child and no group.
    struct Tree {
        RectTransform* panel;
        engine::VerticalLayoutGroup* group;
        engine::ContentSizeFitter* fitter;
        RectTransform* rowA;
        RectTransform* rowB;
        engine::Text* label;
        RectTransform* free;
        RectTransform* inner;
    };
    struct Case {
        const char* what;
        std::function<void(Tree&)> change;
        // The pass puts back what was written over its own placement.
        bool undone = false;
    };
    // Fetches the transform when a case runs, for the one case that writes to the canvas object
    // itself instead of to the tree.
    const auto canvasTransform = [this] { return &canvas->transform(); };
    // Each case but the undone ones has to end in a visibly different placement. A spacing of 40
    // instead of 10, for example, adds 30 to both gaps between the three rows and makes the panel
    // 60 taller. Halving the reference on the full screen doubles the scale.
    const Case cases[] = {
        {"anchors written straight",
         [](Tree& t) {
             t.free->SetAnchorMin({0.0f, 0.0f});
             t.free->SetAnchorMax({0.0f, 0.0f});
         }},
        {"pivot written straight", [](Tree& t) { t.free->SetPivot({0.0f, 0.0f}); }},
        {"position written to the transform", [](Tree& t) { t.free->transform().SetLocalPosition({5, 5, 0}); }, true},
        {"scale written to the root", [&](Tree&) { canvasTransform()->SetLocalScale(glm::vec3(2.0f)); }, true},
        {"parenting", [](Tree& t) { t.inner->transform().SetParent(&t.panel->transform(), false); }},
        {"branch moved and its child hidden",
         [](Tree& t) {
             // The parent's move and the child's disappearance come in the same pass, so the
             // branch has to be followed although its only child no longer takes part.
             t.free->SetPivot({0.0f, 0.0f});
             t.inner->gameObject().SetActive(false);
         }},
        {"branch resized with its child following", [](Tree& t) { t.free->SetAnchorMax({1.0f, 0.5f}); }},
        {"activity", [](Tree& t) { t.rowA->gameObject().SetActive(false); }},
        {"sibling order", [](Tree& t) { t.rowB->transform().SetAsFirstSibling(); }},
        {"text content", [](Tree& t) { t.label->text = "a label that is now long enough to wrap over several lines"; }},
        {"layout element", [](Tree& t) { t.rowB->gameObject().GetComponent<engine::LayoutElement>()->preferredHeight = 200; }},
        {"group setting", [](Tree& t) { t.group->spacing = 40; }},
        {"fitter mode", [](Tree& t) { t.fitter->horizontalFit = engine::ContentSizeFitter::FitMode::PreferredSize; }},
        {"component added", [](Tree& t) { t.label->gameObject().AddComponent<engine::LayoutElement>()->preferredHeight = 300; }},
        {"component removed",
         [](Tree& t) { engine::Object::DestroyImmediate(t.rowA->gameObject().GetComponent<engine::LayoutElement>()); }},
        // Made where the old one stood, very likely in its memory, while
        // components come and go outside the tree too.
        {"row replaced where it stood",
         [this](Tree& t) {
             engine::Object::DestroyImmediate(&t.rowB->gameObject());
             t.rowB = Rect("RowB", {10, 10}, {}, t.panel);
             // Puts the new row back between RowA and Label, so neither the number of children nor
             // their order gives the change away.
             t.rowB->transform().SetSiblingIndex(1);
             // The old row preferred 50. The 80 here makes the panel taller, so a pass that took
             // the new row for the old one would leave a wrong placement.
             t.rowB->gameObject().AddComponent<engine::LayoutElement>()->preferredHeight = 80;
             engine::GameObject* elsewhere = engine::GameObject::Create("Elsewhere");
             elsewhere->AddComponent<engine::LayoutElement>();
             engine::Object::DestroyImmediate(elsewhere);
         }},
        {"screen size", [](Tree&) { engine::Screen::SetSize(540, 960); }},
        {"canvas reference", [this](Tree&) { canvas->referenceResolution = {540.0f, 960.0f}; }},
    };
    for (const Case& c : cases) {
        // The cases share one canvas and the last two change its size or reference, so both are
        // set afresh before the tree is built.
        engine::Screen::SetSize(1080, 1920);
        canvas->referenceResolution = {1080.0f, 1920.0f};
        Tree t{};
        t.panel = Rect("Panel", {600, 800});
        t.group = t.panel->gameObject().AddComponent<engine::VerticalLayoutGroup>();
        t.group->padding = {10, 10, 10, 10};
        t.group->spacing = 10;
        t.group->childForceExpandHeight = false;
        t.fitter = t.panel->gameObject().AddComponent<engine::ContentSizeFitter>();
        t.fitter->verticalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
        t.rowA = Rect("RowA", {10, 10}, {}, t.panel);
        t.rowA->gameObject().AddComponent<engine::LayoutElement>()->preferredHeight = 100;
        t.rowB = Rect("RowB", {10, 10}, {}, t.panel);
        t.rowB->gameObject().AddComponent<engine::LayoutElement>()->preferredHeight = 50;
        RectTransform* labelRect = Rect("Label", {10, 10}, {}, t.panel);
        t.label = labelRect->gameObject().AddComponent<engine::Text>();
        t.label->fontSize = 40;
        t.label->text = "short";
        t.free = Rect("Free", {200, 100}, {100, 200});
        t.inner = Rect("Inner", {0, 0}, {}, t.free);
        // Stretched over its parent, so moving or resizing the free rectangle has to carry this
        // child along.
        t.inner->Stretch();
        // One pass can leave work for the next, as a fitter and its group feed each other. Three
        // of them settle the tree, and the change is then tested against a canvas that is ready to
        // skip.
        canvas->UpdateLayout();
        canvas->UpdateLayout();
        canvas->UpdateLayout();
        const std::vector<float> before = Placements(*root);

        c.change(t);
        // A single pass has to take the change in; the full rebuild below must then find nothing
        // to move.
        canvas->UpdateLayout();
        if (c.undone) EXPECT_EQ(Placements(*root), before) << c.what;
        else EXPECT_NE(Placements(*root), before) << c.what;
        EXPECT_FALSE(engine::LayoutRebuilder::Rebuild(*root)) << c.what;

        // The inner rectangle goes with whichever of the two holds it, as the parenting case moves
        // it to the panel.
        engine::Object::DestroyImmediate(&t.panel->gameObject());
        engine::Object::DestroyImmediate(&t.free->gameObject());
    }
}

// The outer fitter sizes to the label's height before the inner column has
// given the label its width, so one pass leaves the tree unsettled: the
// canvas must go on laying out on the frames after it until nothing moves.
TEST_F(UiLayoutTest, NestedGroupsSettleOverTheFramesAfterAPassThatMoved) {
    RectTransform* outer = Rect("Outer", {600, 100});
    outer->gameObject().AddComponent<engine::VerticalLayoutGroup>();
    outer->gameObject().AddComponent<engine::ContentSizeFitter>()->verticalFit =
        engine::ContentSizeFitter::FitMode::PreferredSize;
    RectTransform* inner = Rect("Inner", {10, 10}, {}, outer);
    inner->gameObject().AddComponent<engine::VerticalLayoutGroup>();
    // The label starts 10 wide and gets its real width only through two groups, so the height
    // first reported for it belongs to another wrapping.
    auto* label = Rect("Label", {10, 10}, {}, inner)->gameObject().AddComponent<engine::Text>();
    label->fontSize = 40;
    label->text = "a label long enough to wrap over a few lines at the width of the panel";
    // Each call stands for a frame. The tree is given four to settle, and one more full pass must
    // then change nothing.
    for (int frame = 0; frame < 4; ++frame) canvas->UpdateLayout();
    EXPECT_FALSE(engine::LayoutRebuilder::Rebuild(*root));
    // Neither group has padding, so the label ends up with the whole 600 and the outer height is
    // its height when wrapped at that width.
    EXPECT_NEAR(outer->size().y, label->LayoutFor(600.0f).size.y, 1.0f);
}

// A width is asked at every level of nested groups and worked out once a
// pass: each pass must still follow a label that changed since the last.
TEST_F(UiLayoutTest, NestedWidthsFollowTheirLabelFromPassToPass) {
    RectTransform* outer = Rect("Outer", {100, 100});
    // The paddings add up on the way out: 3 + 4 makes the row 7 wider than the label, and 5 + 7
    // more makes the outer 19 wider.
    outer->gameObject().AddComponent<engine::VerticalLayoutGroup>()->padding = {5, 7, 0, 0};
    outer->gameObject().AddComponent<engine::ContentSizeFitter>()->horizontalFit =
        engine::ContentSizeFitter::FitMode::PreferredSize;
    RectTransform* row = Rect("Row", {10, 10}, {}, outer);
    row->gameObject().AddComponent<engine::HorizontalLayoutGroup>()->padding = {3, 4, 0, 0};
    RectTransform* labelRect = Rect("Label", {10, 10}, {}, row);
    auto* label = labelRect->gameObject().AddComponent<engine::Text>();
    label->fontSize = 40;
    // Longer and then shorter again, so a width kept from an earlier pass would show whichever way
    // the text changes.
    for (const char* text : {"short", "a label a good deal longer", "mid"}) {
        label->text = text;
        for (int frame = 0; frame < 3; ++frame) canvas->UpdateLayout();
        // Measured without a wrapping width and rounded up, the label's width is a whole number,
        // which lets the sizes be compared exactly.
        const float width = std::ceil(label->LayoutFor(-1.0f).size.x);
        EXPECT_EQ(labelRect->size().x, width) << text;
        EXPECT_EQ(row->size().x, width + 7.0f) << text;
        EXPECT_EQ(outer->size().x, width + 19.0f) << text;
    }
}

// A branch free of groups keeps no order of its children: each change here
// brings a child in, takes one out or switches one, and the rectangle named
// must be laid out where a full pass puts it.
TEST_F(UiLayoutTest, PlainBranchesFollowChildrenThatComeGoOrSwitch) {
    // The free and other rectangles are plain branches without groups. The bare object has no
    // rectangle, and outside starts with no parent at all.
    struct Tree {
        RectTransform* free;
        RectTransform* inner;
        RectTransform* hidden;
        engine::GameObject* bare;
        RectTransform* other;
        RectTransform* first;
        RectTransform* second;
        RectTransform* outside;
    };
    struct Case {
        const char* what;
        std::function<void(Tree&)> change;
        // Names the rectangle whose position must change, as a pointer to member, because the tree
        // is built anew for each case.
        RectTransform* Tree::*moves;
    };
    const auto layOut = [this] { canvas->UpdateLayout(); };
    const Case cases[] = {
        {"switched-off child changed, then switched on",
         [](Tree& t) {
             // The anchor moves while the child is off. Once on, it belongs at the top right of
             // the 200 x 100 parent, at (100, 50) from its middle instead of (0, 0).
             t.hidden->SetAnchorMin({1.0f, 1.0f});
             t.hidden->SetAnchorMax({1.0f, 1.0f});
             t.hidden->gameObject().SetActive(true);
         },
         &Tree::hidden},
        {"child without a rectangle leaves as one from outside comes",
         [](Tree& t) {
             // One child leaves as another comes, so the parent still has three and their number
             // alone would not show the change.
             t.bare->transform().SetParent(&t.other->transform(), false);
             t.outside->transform().SetParent(&t.free->transform(), false);
         },
         &Tree::outside},
        {"laid-out child leaves as one from outside comes",
         [](Tree& t) {
             // Here the child that leaves was being laid out, so the number of laid-out children
             // stays the same as well.
             t.inner->transform().SetParent(&t.outside->transform(), false);
             t.outside->transform().SetParent(&t.free->transform(), false);
         },
         &Tree::outside},
        {"laid-out child switched off as a switched-off one comes on",
         [](Tree& t) {
             // One goes off and one comes on, which keeps both the number of children and the
             // number of active ones.
             t.inner->gameObject().SetActive(false);
             t.hidden->SetAnchorMin({0.0f, 0.0f});
             t.hidden->SetAnchorMax({0.0f, 0.0f});
             t.hidden->gameObject().SetActive(true);
         },
         &Tree::hidden},
        {"children put in another order, then their parent resized",
         [&layOut](Tree& t) {
             t.first->transform().SetAsLastSibling();
             // Lets the new order settle before the resize. With the other rectangle going from
             // 300 x 300 to 500 x 100, First's corner then moves from (150, 150) to (250, 50).
             layOut();
             t.other->SetSizeDelta({500, 100});
         },
         &Tree::first},
    };
    for (const Case& c : cases) {
        Tree t{};
        t.free = Rect("Free", {200, 100}, {100, 200});
        t.inner = Rect("Inner", {0, 0}, {}, t.free);
        t.inner->Stretch();
        t.hidden = Rect("Hidden", {50, 50}, {}, t.free);
        t.hidden->gameObject().SetActive(false);
        t.bare = engine::GameObject::Create("Bare", &t.free->transform());
        t.other = Rect("Other", {300, 300}, {-200, -200});
        t.first = Rect("First", {40, 40}, {}, t.other);
        t.second = Rect("Second", {40, 40}, {}, t.other);
        for (RectTransform* corner : {t.first, t.second}) {
            corner->SetAnchorMin({1.0f, 1.0f});
            corner->SetAnchorMax({1.0f, 1.0f});
            corner->Apply();
        }
        // Not under the canvas, so the canvas's passes do not reach it until a case brings it in.
        t.outside = RectTransform::Create("Outside", nullptr);
        t.outside->SetAnchorMin({0.0f, 0.0f});
        t.outside->SetAnchorMax({0.0f, 0.0f});
        t.outside->Apply();
        layOut();
        layOut();
        // Taken once the tree has settled, so a later difference comes from the case and not from
        // the first passes.
        const glm::vec3 before = (t.*c.moves)->transform().localPosition();

        c.change(t);
        layOut();
        EXPECT_NE((t.*c.moves)->transform().localPosition(), before) << c.what;
        EXPECT_FALSE(engine::LayoutRebuilder::Rebuild(*root)) << c.what;

        // Most cases never bring it in, and then nothing else would destroy it; otherwise it goes
        // with the free branch. The bare object likewise goes with whichever parent it has by
        // then.
        if (t.outside->transform().parent() == nullptr) engine::Object::DestroyImmediate(&t.outside->gameObject());
        engine::Object::DestroyImmediate(&t.free->gameObject());
        engine::Object::DestroyImmediate(&t.other->gameObject());
    }
}

// A branch free of groups is laid out again on its own, in its parent's
// rectangle as recorded; each change below one laid out before must find
// that rectangle as the earlier change left it.
TEST_F(UiLayoutTest, BranchesLaidOutAloneFollowEachOtherFrameByFrame) {
    RectTransform* outer = Rect("Outer", {400, 300}, {50, 60});
    RectTransform* middle = Rect("Middle", {0, 0}, {}, outer);
    middle->Stretch();
    RectTransform* corner = Rect("Corner", {40, 40}, {}, middle);
    // Held to the top right of the middle rectangle, so its position depends on the sizes of both
    // rectangles above it.
    corner->SetAnchorMin({1.0f, 1.0f});
    corner->SetAnchorMax({1.0f, 1.0f});
    canvas->UpdateLayout();
    canvas->UpdateLayout();
    // The steps build on each other and nothing is reset between them. The first makes the middle
    // 600 x 500 and puts the corner at (300, 250); the third shrinks the middle to 500 x 450,
    // which gives (250, 225).
    const std::function<void()> steps[] = {
        [&] { outer->SetSizeDelta({600, 500}); },
        [&] { corner->SetPivot({0.0f, 0.0f}); },
        [&] { middle->SetSizeDelta({-100, -50}); },
        [&] {
            // A quarter across and three quarters up the 500 x 450 parent is (-125, 112.5) from
            // its middle.
            corner->SetAnchorMin({0.25f, 0.75f});
            corner->SetAnchorMax({0.25f, 0.75f});
        },
        [&] { outer->SetAnchoredPosition({-30, 10}); },
        [&] { corner->SetSizeDelta({10, 90}); },
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        steps[i]();
        canvas->UpdateLayout();
        // Some steps rightly leave the corner's local position alone, such as moving the outer
        // rectangle, so the test asks for agreement with a full pass instead of for movement.
        const glm::vec3 placed = corner->transform().localPosition();
        EXPECT_FALSE(engine::LayoutRebuilder::Rebuild(*root)) << i;
        EXPECT_EQ(corner->transform().localPosition(), placed) << i;
    }
}

// A settled record tells an untouched rectangle by its count of edits alone:
// each change here leaves the rectangle's own position where it was, so a
// setter that did not count its change would leave the child behind.
TEST_F(UiLayoutTest, EverySetterOfARectangleIsFollowedOnTheNextPass) {
    struct Case {
        const char* what;
        glm::vec2 pivot;
        bool overridden;
        std::function<void(RectTransform&)> change;
    };
    // The pivot case, for example, leaves the box's own position alone but moves the corner's
    // place from (-50, 25) to (50, -25), measured from the new pivot in a 200 x 100 box.
    const Case cases[] = {
        // The pivot at the top right: the bottom left anchor resizes only.
        {"anchor min", {1.0f, 1.0f}, false, [](RectTransform& r) { r.SetAnchorMin({0.25f, 0.25f}); }},
        {"anchor max", {0.0f, 0.0f}, false, [](RectTransform& r) { r.SetAnchorMax({0.75f, 0.75f}); }},
        {"pivot", {0.5f, 0.5f}, false, [](RectTransform& r) { r.SetPivot({0.0f, 1.0f}); }},
        {"size delta", {0.5f, 0.5f}, false, [](RectTransform& r) { r.SetSizeDelta({260.0f, 40.0f}); }},
        {"size override", {0.5f, 0.5f}, false, [](RectTransform& r) { r.SetSizeOverride(true); }},
        {"override size", {0.5f, 0.5f}, true, [](RectTransform& r) { r.SetOverrideSize({50.0f, 70.0f}); }},
        {"size override dropped", {0.5f, 0.5f}, true, [](RectTransform& r) { r.SetSizeOverride(false); }},
        {"stretched", {0.5f, 0.5f}, false, [](RectTransform& r) { r.Stretch(); }},
        {"sized along an axis", {0.5f, 0.5f}, false,
         [](RectTransform& r) { r.SetSizeWithCurrentAnchors(engine::Axis::Vertical, 300.0f); }},
    };
    for (const Case& c : cases) {
        // A fitter below the box puts the branch in the full pass instead.
        for (const bool fitted : {false, true}) {
            RectTransform* box = Rect("Box", {200, 100});
            box->SetPivot(c.pivot);
            if (c.overridden) {
                // Set before the canvas settles, so these cases start from an overridden size of
                // 300 x 200 and change or drop it.
                box->SetSizeOverride(true);
                box->SetOverrideSize({300.0f, 200.0f});
            }
            // Off every pivot the cases use, so any change of the box's size moves it.
            RectTransform* corner = Rect("Corner", {20, 20}, {}, box);
            corner->SetAnchorMin({0.25f, 0.75f});
            corner->SetAnchorMax({0.25f, 0.75f});
            if (fitted) corner->gameObject().AddComponent<engine::ContentSizeFitter>();
            canvas->UpdateLayout();
            canvas->UpdateLayout();
            const glm::vec3 boxAt = box->transform().localPosition();
            const glm::vec3 cornerAt = corner->transform().localPosition();

            c.change(*box);
            canvas->UpdateLayout();
            // Holds each case to its premise: if the box itself moved, its position would give the
            // change away and the count of edits would not be tested.
            EXPECT_EQ(box->transform().localPosition(), boxAt) << c.what << (fitted ? ", fitted" : "");
            EXPECT_NE(corner->transform().localPosition(), cornerAt) << c.what << (fitted ? ", fitted" : "");
            EXPECT_FALSE(engine::LayoutRebuilder::Rebuild(*root)) << c.what << (fitted ? ", fitted" : "");

            engine::Object::DestroyImmediate(&box->gameObject());
        }
    }
}

// Writing what a rectangle already holds counts no edit, so a screen that
// sets the same values every frame stays settled; a zero turning negative is
// a change, as a pass could tell it apart.
TEST_F(UiLayoutTest, OnlyRealChangesCountAsEdits) {
    // Size and position are zero on purpose, so that writing a negative zero to them changes
    // nothing but the sign.
    RectTransform* rt = Rect("Box", {0, 0});
    // With flip off, each entry writes back the value just read; with it on, it writes a different
    // one. A plain comparison holds 0.0 and -0.0 equal, so a setter relying on it would miss the
    // change of sign.
    const std::function<void(RectTransform&, bool)> writes[] = {
        [](RectTransform& r, bool flip) { r.SetAnchorMin(flip ? glm::vec2(-0.0f) : r.anchorMin()); },
        [](RectTransform& r, bool flip) { r.SetAnchorMax(flip ? glm::vec2(-r.anchorMax()) : r.anchorMax()); },
        [](RectTransform& r, bool flip) { r.SetPivot(flip ? glm::vec2(-r.pivot()) : r.pivot()); },
        [](RectTransform& r, bool flip) { r.SetSizeDelta(flip ? glm::vec2(-0.0f) : r.sizeDelta()); },
        [](RectTransform& r, bool flip) { r.SetOverrideSize(flip ? glm::vec2(-0.0f) : r.overrideSize()); },
        [](RectTransform& r, bool flip) { r.SetSizeOverride(flip != r.sizeOverride()); },
        [](RectTransform& r, bool flip) { r.SetAnchoredPosition(flip ? glm::vec2(-0.0f) : r.anchoredPosition()); },
    };
    for (std::size_t i = 0; i < std::size(writes); ++i) {
        const std::uint32_t before = rt->edits();
        writes[i](*rt, false);
        EXPECT_EQ(rt->edits(), before) << i;
        // Only inequality with the earlier count is asked for, so a setter may count a change by
        // any step.
        writes[i](*rt, true);
        EXPECT_NE(rt->edits(), before) << i;
    }
}

}  // namespace
