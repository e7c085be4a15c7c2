/*
 * Exercises the list and popup components on small scenes built in code. Objects are mostly wired
 * while switched off and then activated, so a component starts with its references in place.
 * ListsTest covers adding, removing and looking up entries, popups and cells. SnapTest builds
 * snapping lists and lets time run until they rest, and SnapDragTest adds scripted touches on top.
 * Glides, deferred destruction and popup animations need frames to pass, so the checks depend on
 * the RunFrames and RunSeconds calls placed before them.
 */
#include "SnapListScene.h"
#include "UiTest.h"

#include "platform/engine/Application.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/Toggle.h"
#include "ui/ChildListExtend.h"
#include "ui/ItemObj.h"
#include "ui/PopupBase.h"
#include "ui/UIDotsIndicator.h"
#include "ui/UIScrollSnapHorizontal.h"

namespace {

// A list entry with a component the lists look for.
class Cell : public engine::Component {
public:
    // Copying an object clones its components, so each entry made from the template carries a Cell
    // of its own.
    std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<Cell>(*this); }
};

// Has nothing to fill, because the test using it looks at the button wiring and OnSelected alone.
class TestCell : public ItemObj<TestCell> {
public:
    void FillData(bool) override {}
};

// Counts its fills, so a test can tell that the data was filled even when the popup did not show.
class ShopPopup : public PopupBase<ShopPopup> {
public:
    int fills = 0;
    void InitData() override {}
    void FillData() override { ++fills; }
};

// A second popup type. Status is asked per type, so this one can be animating while ShopPopup is
// still hidden.
class OtherPopup : public PopupBase<OtherPopup> {
public:
    void InitData() override {}
    void FillData() override {}
};

class ListsTest : public UiRootTest {
protected:
    // A list under the root with a template holding a Cell; created active.
    ChildListExtend* MakeList() {
        engine::RectTransform* rect = engine::RectTransform::Create("List", root);
        // The object stays off until item and contentRect are set, so the list starts with both in
        // place.
        rect->gameObject().SetActive(false);
        engine::RectTransform* templateRect = engine::RectTransform::Create("Item", root);
        // The template needs a child, because an entry records its first child and lookups by
        // object compare against that.
        engine::RectTransform::Create("Face", templateRect);
        templateRect->gameObject().AddComponent<Cell>();
        auto* list = rect->gameObject().AddComponent<ChildListExtend>();
        list->item = &templateRect->gameObject();
        list->contentRect = rect;
        rect->gameObject().SetActive(true);
        return list;
    }
};

TEST_F(ListsTest, ChildListInsertsRecordsAndSiblingsInOrder) {
    ChildListExtend* list = MakeList();
    EXPECT_FALSE(list->item->activeSelf());
    Cell* first = list->Add<Cell>();
    list->Add<Cell>();
    // Index 0 inserts at the front, giving the order third, first, second, so the first entry
    // moves to index 1.
    Cell* third = list->Add<Cell>(0);
    ASSERT_EQ(list->itemsLength(), 3);
    EXPECT_EQ(list->Get<Cell>(0), third);
    EXPECT_EQ(list->Get<Cell>(1), first);
    EXPECT_EQ(third->transform().GetSiblingIndex(), 0);
    // The template is switched off, yet an entry copied from it has to come out switched on.
    EXPECT_TRUE(third->gameObject().activeSelf());
    // With three entries the valid indices are 0 to 2; one step outside at either end answers
    // null.
    EXPECT_EQ(list->Get<Cell>(3), nullptr);
    EXPECT_EQ(list->Get<Cell>(-1), nullptr);
    // Lookups by object use each entry's first child.
    EXPECT_EQ(list->IndexOf(&first->gameObject()), -1);
    EXPECT_EQ(list->IndexOf(list->items[1].child.Get()), 1);
    EXPECT_EQ(list->Get<Cell>(list->items[1].child.Get()), first);
    // The transform overload matches the entry's root, unlike the object overload, which matches
    // the child.
    EXPECT_EQ(list->IndexOf(&first->transform()), 1);
    // A template root without the type: recorded, answered as none.
    EXPECT_EQ(list->Add<engine::Image>(), nullptr);
    EXPECT_EQ(list->itemsLength(), 4);
    EXPECT_EQ(list->Get<engine::Image>(3), nullptr);
}

TEST_F(ListsTest, ChildListRemovesWithOrWithoutDestroying) {
    ChildListExtend* list = MakeList();
    Cell* kept = list->Add<Cell>();
    list->Add<Cell>();
    // Removing at an index outside the list is ignored, so the count stays at two.
    list->RemoveChild(5);
    list->RemoveChild(-1);
    EXPECT_EQ(list->itemsLength(), 2);
    // Passing false takes the entry off the list but leaves its object alive, which the handle
    // confirms a frame later.
    list->RemoveChild(0, false);
    EXPECT_EQ(list->itemsLength(), 1);
    RunFrames(1);
    EXPECT_NE(engine::Handle<Cell>(kept).Get(), nullptr);
    // A handle is taken before the removal because it resolves to null once the object dies, where
    // a raw pointer would dangle.
    engine::Handle<Cell> gone = list->Get<Cell>(0);
    list->RemoveAllChildren(true);
    EXPECT_EQ(list->itemsLength(), 0);
    // Destruction is completed by the end of the frame, so one has to pass before the handle is
    // checked.
    RunFrames(1);
    EXPECT_EQ(gone.Get(), nullptr);
}

TEST_F(ListsTest, ChildListDropsEntriesDestroyedElsewhere) {
    ChildListExtend* list = MakeList();
    for (int i = 0; i < 3; ++i) list->Add<Cell>();
    // The middle entry is destroyed directly, without telling the list.
    engine::Object::Destroy(&list->Get<Cell>(1)->gameObject());
    // Never a dead object, not even before the end of the frame.
    EXPECT_EQ(list->Get<Cell>(1), nullptr);
    RunFrames(1);
    EXPECT_EQ(list->Get<Cell>(1), nullptr);
    // Clearing has to cope with the entry whose object is already gone as well as with the two
    // live ones.
    list->RemoveAllChildren(true);
    EXPECT_EQ(list->itemsLength(), 0);
}

TEST_F(ListsTest, PopupFillsEvenWhenItsShowIsDroppedAndHidesItsNotices) {
    // The object is switched off before anything is added, so the caller can attach its popup and
    // set that up before activation.
    auto make = [this](const char* name) {
        engine::GameObject* object = &engine::RectTransform::Create(name, root)->gameObject();
        object->SetActive(false);
        object->AddComponent<UIAnimation>()->navigation = UIAnimation::NavigationType::Popup;
        return object;
    };
    engine::GameObject* otherObject = make("Other");
    auto* other = otherObject->AddComponent<OtherPopup>();
    otherObject->SetActive(true);
    engine::GameObject* shopObject = make("Shop");
    engine::GameObject* notice = &engine::RectTransform::Create("Notice", root)->gameObject();
    auto* shop = shopObject->AddComponent<ShopPopup>();
    // The null entry checks that hiding the notices skips empty slots; the real notice is already
    // off right after activation.
    shop->notices = {notice, nullptr};
    shopObject->SetActive(true);
    EXPECT_FALSE(notice->activeSelf());
    RunFrames(1);
    other->AnimShow();
    RunFrames(1);
    // The rest depends on the other popup being mid-animation here, since that is what makes the
    // shop's request get dropped.
    ASSERT_EQ(OtherPopup::status(), UIAnimStatus::IsAnimationShow);
    // Dropped while the other popup animates in, but filled all the same.
    shop->AnimShow();
    EXPECT_EQ(shop->fills, 1);
    // Long enough for the other popup to finish. The shop is still hidden afterwards, so its
    // request was dropped and not queued.
    RunSeconds(0.6);
    EXPECT_EQ(ShopPopup::status(), UIAnimStatus::IsHide);
    // Nothing is animating any more, so the same call now fills a second time and also shows.
    shop->AnimShow();
    EXPECT_EQ(shop->fills, 2);
    RunSeconds(0.6);
    EXPECT_EQ(ShopPopup::status(), UIAnimStatus::IsShow);
}

TEST_F(ListsTest, CopiedCellHandsItselfToEveryListenerThroughItsOwnButton) {
    engine::RectTransform* templateRect = engine::RectTransform::Create("Cell", root);
    // The template stays off, so its copy starts off too and is activated explicitly below.
    templateRect->gameObject().SetActive(false);
    engine::RectTransform* press = engine::RectTransform::Create("Press", templateRect);
    auto* templateButton = press->gameObject().AddComponent<engine::Button>();
    auto* templateCell = templateRect->gameObject().AddComponent<TestCell>();
    templateCell->button = templateButton;
    engine::RectTransform* content = engine::RectTransform::Create("Content", root);

    auto* copy = engine::GameObject::Instantiate(templateRect->gameObject(), &content->transform());
    copy->SetActive(true);
    auto* cell = copy->GetComponent<TestCell>();
    ASSERT_NE(cell->button.Get(), nullptr);
    // The copied button reference has to point into the copy. If it still pointed at the
    // template's button, pressing the copy would never reach this cell.
    EXPECT_NE(cell->button.Get(), templateButton);
    EXPECT_TRUE(cell->button->transform().IsChildOf(copy->transform()));
    std::vector<TestCell*> heard;
    // Listeners are not merged: two equal ones are registered, so a single press is heard twice,
    // each time with the pressed cell.
    cell->OnSelected.AddForever([&heard](TestCell* c) { heard.push_back(c); });
    cell->OnSelected.AddForever([&heard](TestCell* c) { heard.push_back(c); });
    cell->button->Press();
    EXPECT_EQ(heard, (std::vector<TestCell*>{cell, cell}));

    // A cell without a button still accepts a listener. Nothing presses it, so the count stays at
    // the two entries heard earlier.
    auto* plain = engine::GameObject::Create("Plain")->AddComponent<TestCell>();
    plain->OnSelected.AddForever([&heard](TestCell* c) { heard.push_back(c); });
    EXPECT_EQ(heard.size(), 2u);
}

// Lists of five items 100 high or wide, at rest on item 0.
class SnapTest : public UiRootTest {
protected:
    // Rows are 100 high with no gap, so row i rests at 100 * i + 50: row 0 at 50, row 1 at 150 and
    // row 3 at 350. The half second lets the first highlight settle before a test measures.
    UIScrollSnapVertical* Vertical(int count) {
        scene = SnapListScene::Build(*root, count, 100.0f, 0.0f);
        scene.Highlight();
        RunSeconds(0.5);
        return scene.list;
    }
    UIScrollSnapHorizontal* Horizontal(int count, bool dots = false) {
        engine::RectTransform* panel = engine::RectTransform::Create("Carousel", root);
        panel->Stretch();
        // Switched off until the list has its template and centre marker, and the dots if wanted;
        // it is activated near the end.
        panel->gameObject().SetActive(false);
        panel->gameObject().AddComponent<engine::Image>();
        engine::RectTransform* center = engine::RectTransform::Create("Center", panel);
        engine::RectTransform* content = engine::RectTransform::Create("Content", panel);
        content->SetSizeDelta({100.0f, 100.0f});
        auto* row = content->gameObject().AddComponent<engine::HorizontalLayoutGroup>();
        // The layout group neither sizes nor stretches the pages, so each keeps a width of 100.
        row->childControlWidth = row->childForceExpandWidth = false;
        // The content takes the summed preferred widths of its pages, so five pages make it 500
        // wide. The centring offsets are computed from that width.
        content->gameObject().AddComponent<engine::ContentSizeFitter>()->horizontalFit =
            engine::ContentSizeFitter::FitMode::PreferredSize;
        engine::RectTransform* page = engine::RectTransform::Create("Page", content);
        page->SetSizeDelta({100.0f, 100.0f});
        page->gameObject().AddComponent<engine::LayoutElement>()->preferredWidth = 100.0f;
        engine::RectTransform::Create("Face", page)->gameObject().AddComponent<engine::Image>();
        auto* area = panel->gameObject().AddComponent<engine::ScrollRect>();
        area->content = content;
        area->vertical = false;
        // Centring an end page needs an offset, such as -200 for item 4 of five. A clamped or
        // elastic area would pull the content back from there and work against the snap.
        area->movementType = engine::ScrollRect::MovementType::Unrestricted;
        auto* list = panel->gameObject().AddComponent<UIScrollSnapHorizontal>();
        list->item = &page->gameObject();
        list->centerTransform = center;
        if (dots) {
            engine::RectTransform* dotRow = engine::RectTransform::Create("Dots", root);
            dotRow->gameObject().SetActive(false);
            engine::RectTransform* dot = engine::RectTransform::Create("Dot", root);
            dot->gameObject().AddComponent<engine::Toggle>();
            auto* indicator = dotRow->gameObject().AddComponent<UIDotsIndicator>();
            indicator->item = &dot->gameObject();
            indicator->contentRect = dotRow;
            dotRow->gameObject().SetActive(true);
            // Connected before the pages are added, so that the row of dots grows along with them.
            list->dotHelper = indicator;
        }
        panel->gameObject().SetActive(true);
        for (int i = 0; i < count; ++i) list->Add<engine::RectTransform>();
        // The new pages have to be laid out before scrolling, since the scroll target depends on
        // their positions.
        list->UpdateLayout();
        list->ScrollTo(0);
        RunSeconds(1.0);
        return list;
    }
    // Reads the vertical scene, so it is valid after a scene has been built, not after
    // Horizontal() alone.
    float Y() const { return scene.content->anchoredPosition().y; }

    // Set by Vertical() or directly by a drag test; Horizontal() leaves it untouched and returns
    // its own list.
    SnapListScene scene;
};

TEST_F(SnapTest, VerticalGlidesToAnItemInTimeByDistance) {
    UIScrollSnapVertical* list = Vertical(5);
    EXPECT_FLOAT_EQ(Y(), 50.0f);
    list->ScrollTo(3);
    EXPECT_TRUE(list->isChanging());
    // The area stops taking vertical drags while the list glides, and takes them again once it is
    // at rest.
    EXPECT_FALSE(scene.area->vertical);
    // Brackets the length of the glide: three rows are not finished after 0.7 seconds but are
    // exactly in place after 0.8.
    RunSeconds(0.7);
    EXPECT_LT(Y(), 350.0f);
    RunSeconds(0.1);
    EXPECT_FLOAT_EQ(Y(), 350.0f);
    // The position is reached before the change is complete, so a couple of frames pass before the
    // state is checked.
    RunFrames(2);
    EXPECT_FALSE(list->isChanging());
    EXPECT_TRUE(scene.area->vertical);
    // The 0 comes from the highlight in Vertical(). Rows 1 and 2 are passed on the way but not
    // reported.
    EXPECT_EQ(scene.changes, (std::vector<int>{0, 3}));
    EXPECT_EQ(scene.rows[3]->color, SnapListScene::highlightColor);
    // Past the end is dropped.
    list->ScrollTo(7);
    EXPECT_FALSE(list->isChanging());
    EXPECT_EQ(list->currentIndex, 3);
}

TEST_F(SnapTest, HorizontalClampsPastTheEndToTheLastItem) {
    UIScrollSnapHorizontal* list = Horizontal(5, true);
    // Registered after Horizontal() has settled, so its opening scroll to page 0 is not heard.
    std::vector<int> heard;
    list->OnChanged.AddForever([&heard](int index) { heard.push_back(index); });
    // Five pages end at index 4, so 7 is cut down to 4. The vertical list drops such a request
    // instead.
    list->ScrollTo(7);
    RunSeconds(1.5);
    EXPECT_EQ(list->currentIndex, 4);
    EXPECT_EQ(heard, (std::vector<int>{4}));
    // Content 500 wide centres item 4 at -(400 - 200).
    EXPECT_FLOAT_EQ(list->contentRect->anchoredPosition().x, -200.0f);
    auto* dots = dynamic_cast<UIDotsIndicator*>(list->dotHelper.Get());
    ASSERT_EQ(dots->itemsLength(), 5);
    EXPECT_TRUE(dots->Get<engine::Toggle>(4)->isOn());
    EXPECT_FALSE(dots->Get<engine::Toggle>(0)->isOn());
    // Switching a dot on scrolls to its item.
    dots->Get<engine::Toggle>(1)->SetIsOn(true);
    RunSeconds(1.0);
    EXPECT_EQ(list->currentIndex, 1);
    // Removing a page takes its dot away too, keeping one dot per page.
    list->RemoveChild(4);
    EXPECT_EQ(dots->itemsLength(), 4);
}

TEST_F(SnapTest, SecondScrollIsDroppedUnlessForcedAndThenOnlyItCompletes) {
    UIScrollSnapVertical* list = Vertical(5);
    std::vector<std::string> done;
    // The fourth argument forces a scroll. The second call lacks it and is dropped together with
    // its callback. The forced third call replaces the running scroll, whose callback is then
    // discarded, leaving just "forced".
    list->ScrollTo(2, true, 0.0f, false, [&done] { done.push_back("first"); });
    list->ScrollTo(4, true, 0.0f, false, [&done] { done.push_back("dropped"); });
    RunFrames(3);
    list->ScrollTo(1, true, 0.0f, true, [&done] { done.push_back("forced"); });
    RunSeconds(1.0);
    EXPECT_EQ(done, (std::vector<std::string>{"forced"}));
    EXPECT_FLOAT_EQ(Y(), 150.0f);
}

TEST_F(SnapTest, AScrollOnOneListLeavesTheOtherListsCompletion) {
    UIScrollSnapVertical* vertical = Vertical(5);
    UIScrollSnapHorizontal* horizontal = Horizontal(5);
    bool verticalDone = false;
    // The third argument is extra time held after the glide. At 0.5 seconds it outlasts the 0.3
    // run next, so the completion is still pending when the other list starts to scroll.
    vertical->ScrollTo(1, true, 0.5f, false, [&verticalDone] { verticalDone = true; });
    RunSeconds(0.3);
    // The vertical list now waits out its extra time.
    horizontal->ScrollTo(2);
    RunSeconds(1.0);
    // This would stay false if the lists shared one pending completion, because the horizontal
    // scroll would have replaced it.
    EXPECT_TRUE(verticalDone);
    EXPECT_FALSE(vertical->isChanging());
    EXPECT_FALSE(horizontal->isChanging());
}

TEST_F(SnapTest, TheBandIsMeasuredFromTheCentreWhereverTheListSits) {
    // Nine rows leave four on either side of row 4, enough to reach past the band in both
    // directions.
    UIScrollSnapVertical* list = Vertical(9);
    // The list high up the screen, its band 250 above and below its centre.
    engine::RectTransform* panel = engine::RectTransform::Of(&list->gameObject());
    panel->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    panel->SetSizeDelta({1080.0f, 600.0f});
    panel->SetAnchoredPosition({0.0f, 600.0f});
    for (float offset : {250.0f, -250.0f}) {
        // The marker above the centre becomes the top of the band and the one below it the bottom.
        engine::RectTransform* marker = engine::RectTransform::Create("Band", panel);
        marker->SetAnchoredPosition({0.0f, offset});
        (offset > 0 ? list->topTransform : list->bottomTransform) = marker;
    }
    list->ScrollTo(4, true, 0.0f, true);
    RunSeconds(1.5);
    ASSERT_EQ(list->currentIndex, 4);
    list->UpdateSnap();
    // Closeness is 1 - distance / 250. Row 5 is 100 away, giving 0.6 and full alpha; row 6 is 200
    // away, giving 0.2 and half alpha. Row 7 is 300 away, beyond the band, and is switched off.
    // Rows 2 and 1 mirror 6 and 7 on the other side.
    struct Row {
        int index;
        bool shown;
        float alpha;
    };
    // 100 apart: closeness 1, 0.6, 0.2, then outside the band.
    for (const Row& row : {Row{4, true, 1.0f}, Row{5, true, 1.0f}, Row{6, true, 0.5f}, Row{2, true, 0.5f},
                           Row{7, false, 0.0f}, Row{1, false, 0.0f}}) {
        SCOPED_TRACE(row.index);
        const ItemRect& item = list->items[static_cast<std::size_t>(row.index)];
        EXPECT_EQ(item.child->activeSelf(), row.shown);
        // A hidden row's alpha is not checked, so the 0 in its table entry carries no meaning.
        if (row.shown) {
            EXPECT_NEAR(item.alphaGroup->alpha, row.alpha, 1e-3f);
        }
    }
    // Scale falls off sooner than alpha: at closeness 0.6 the row is still opaque but already
    // drawn at 0.85.
    EXPECT_FLOAT_EQ(list->items[5].transform()->localScale().x, 0.85f);
}

TEST_F(SnapTest, ViewportMovesOntoTheCentreMarker) {
    UIScrollSnapVertical* list = Vertical(5);
    list->centerTransform->SetAnchoredPosition({0.0f, -400.0f});
    list->viewPortTransform = engine::RectTransform::Of(&list->contentRect->transform().parent()->gameObject());
    // The marker and viewport are set first and the scroll follows, so item 2 is centred against
    // the updated layout.
    list->UpdateLayout();
    list->ScrollTo(2, true, 0.0f, true);
    RunSeconds(1.0);
    EXPECT_EQ(list->currentIndex, 2);
    // The marker sits 400 below a centre at 960, so item 2 has to end up at 560.
    EXPECT_NEAR(list->items[2].transform()->position().y, 960.0f - 400.0f, 1e-3f);
}

// Drags through the headless backend's scripted touches.
class SnapDragTest : public SnapTest {
protected:
    // The application takes ownership of the backend. The raw pointer is kept before the move so
    // that tests can still script touches.
    void SetUp() override {
        SnapTest::SetUp();
        auto made = std::make_unique<engine::HeadlessBackend>();
        backend = made.get();
        engine::Application::Instance().SetBackend(std::move(made));
    }
    // Press, move in even steps over `frames`, release; then settle.
    void Drag(glm::vec2 from, glm::vec2 to, long frames, double settle = 3.0) {
        // The current frame has already started, so the script begins with the next one.
        const long at = backend->framesStarted() + 1;
        backend->inputScript().Drag(at, 0, from, to, frames);
        // Two frames more than the drag itself, so the release is processed before the settling
        // time starts.
        RunFrames(static_cast<int>(frames) + 2);
        RunSeconds(settle);
    }
    engine::HeadlessBackend* backend = nullptr;
};

TEST_F(SnapDragTest, DragScrollsAFiftyRowListAndItSnapsToTheNearestRow) {
    scene = SnapListScene::Build(*root, 50, 160.0f, 20.0f);
    scene.Highlight();
    RunSeconds(0.5);
    // Up by 3.4 rows, slowly enough to leave little speed.
    Drag({540, 900}, {540, 900 + 180 * 3.4f}, 60, 6.0);
    const int index = scene.list->currentIndex;
    // Remaining speed may carry the list beyond the dragged distance, so only a lower bound is
    // fixed; the later checks use whichever row it chose.
    EXPECT_GE(index, 3);
    EXPECT_FALSE(scene.list->isChanging());
    // A row of 160 and a gap of 20 make a pitch of 180, so row 3 would rest at 630.
    EXPECT_FLOAT_EQ(Y(), 180.0f * index + 90.0f);
    ASSERT_FALSE(scene.changes.empty());
    EXPECT_EQ(scene.changes.back(), index);
    EXPECT_EQ(scene.rows[static_cast<std::size_t>(index)]->color, SnapListScene::highlightColor);

    // A fast flick carries the list much further before it snaps.
    Drag({540, 700}, {540, 1300}, 4, 8.0);
    const int flung = scene.list->currentIndex;
    // The finger itself covers 600 / 180, about 3.3 rows. Going more than six rows further
    // therefore takes speed kept after the release.
    EXPECT_GT(flung, index + 6);
    EXPECT_FLOAT_EQ(Y(), 180.0f * flung + 90.0f);
    EXPECT_EQ(scene.changes.back(), flung);
}

TEST_F(SnapDragTest, PullingPastTheFirstRowGlidesBack) {
    scene = SnapListScene::Build(*root, 50, 160.0f, 20.0f);
    scene.Highlight();
    RunSeconds(0.5);
    // A downward pull of 300 at the first row moves the content past its start, and the list has
    // to come back to row 0 at 90.
    Drag({540, 1200}, {540, 900}, 30, 2.5);
    EXPECT_EQ(scene.list->currentIndex, 0);
    EXPECT_FLOAT_EQ(Y(), 90.0f);
}

TEST_F(SnapDragTest, AListOfOneCannotBeDragged) {
    scene = SnapListScene::Build(*root, 1, 160.0f, 20.0f);
    scene.Highlight();
    RunSeconds(0.5);
    // Scripted directly instead of through Drag(), because the check has to happen while the
    // finger is still down: 8 of 10 frames. After the release, a snap back would hide any
    // movement.
    const long at = backend->framesStarted() + 1;
    backend->inputScript().Drag(at, 0, {540, 900}, {540, 1300}, 10);
    RunFrames(8);
    EXPECT_FLOAT_EQ(Y(), 90.0f);
}

TEST_F(SnapDragTest, HorizontalFastSwipeMovesOnePage) {
    UIScrollSnapHorizontal* list = Horizontal(5);
    // The drags below differ sharply in speed: 80 pixels over 3 frames is about 27 a frame, while
    // 20 over 40 frames is half a pixel.
    list->useFastSwipe = true;
    // Short but fast: a swipe, not a drag past half a page.
    Drag({600, 960}, {520, 960}, 3, 1.5);
    EXPECT_EQ(list->currentIndex, 1);
    // Slow and short: back to the same page.
    Drag({600, 960}, {580, 960}, 40, 1.5);
    EXPECT_EQ(list->currentIndex, 1);
}

TEST_F(ListsTest, DotsIndicatorMakesOneSwitchedOffDotPerEntry) {
    engine::RectTransform* rect = engine::RectTransform::Create("Dots", root);
    rect->gameObject().SetActive(false);
    engine::RectTransform* dot = engine::RectTransform::Create("Dot", root);
    // The template dot is on, so finding every new dot off shows that the indicator resets them.
    // Setting it without notice keeps listeners out of it.
    dot->gameObject().AddComponent<engine::Toggle>()->SetIsOnWithoutNotify(true);
    auto* dots = rect->gameObject().AddComponent<UIDotsIndicator>();
    dots->item = &dot->gameObject();
    dots->contentRect = rect;
    rect->gameObject().SetActive(true);
    // The number of entries decides the number of dots, not their values: three entries make three
    // dots.
    dots->Init({7, 9, 42});
    ASSERT_EQ(dots->itemsLength(), 3);
    int selected = 0;
    // Counts switch-on events alone; a dot going off adds nothing.
    dots->OnSelected.AddForever([&selected](bool on) { selected += on ? 1 : 0; });
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(dots->Get<engine::Toggle>(i)->isOn());
    dots->Get<engine::Toggle>(2)->SetIsOn(true);
    EXPECT_EQ(selected, 1);
    // A second Init replaces the dots instead of appending: one remains, not four.
    dots->Init({1});
    EXPECT_EQ(dots->itemsLength(), 1);
}

}  // namespace
