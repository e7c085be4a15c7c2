/*
 * Builds UI controls from bare game objects, drives them by public calls, clicks, drags or invoked
 * beats, and checks what comes out: label text, stored preferences, sent analytics events, colours
 * and mesh vertices. The usual order is to make an object, switch it off, add and wire its
 * components, switch it on, then run frames or seconds. TabsTest holds a pager, BeatTest adds the
 * game state and quality that beats depend on, and ControlsTest has no set-up of its own. Much of
 * the state read here is static, and the exact event counts need the sent list to be empty when a
 * test begins.
 */
#include "UiTest.h"

#include "content/SpectrumExtend.h"
#include "core/GameStateManager.h"
#include "gameplay/QualityManager.h"
#include "platform/engine/Animator.h"
#include "ui/ChildListExtend.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "services/AnalyticsManager.h"
#include "ui/SilderOnValueChangeSetText.h"
#include "ui/TabObj.h"
#include "ui/UIAccentColor.h"
#include "ui/UIAccentColorManager.h"
#include "ui/UIGradient.h"
#include "ui/UILocalizedText.h"
#include "ui/UIOnBeat.h"
#include "ui/UISlider.h"
#include "ui/UITabs.h"
#include "ui/UIToggle.h"

namespace {

// Three pages 200 wide, 20 apart, in a view 300 wide.
class TabsTest : public UiRootTest {
protected:
    void SetUp() override {
        UiRootTest::SetUp();
        engine::RectTransform* view = engine::RectTransform::Create("Tabs", root);
        view->SetSizeDelta({300.0f, 400.0f});
        // Switched off until the wiring below is done, so that activation finds the page list and
        // the rects already in place.
        view->gameObject().SetActive(false);
        engine::RectTransform* strip = engine::RectTransform::Create("Strip", view);
        auto* layout = strip->gameObject().AddComponent<engine::HorizontalLayoutGroup>();
        layout->spacing = 20.0f;
        engine::RectTransform* center = engine::RectTransform::Create("Center", view);
        auto* area = view->gameObject().AddComponent<engine::ScrollRect>();
        area->content = strip;
        // No edge pulls the strip back from the offsets the pager gives it, which go as far as
        // -540.
        area->movementType = engine::ScrollRect::MovementType::Unrestricted;
        tabs = view->gameObject().AddComponent<UITabs>();
        tabs->scrollArea = area;
        tabs->contentLayoutRect = view;
        tabs->tabsLayoutRect = strip;
        tabs->tabsHorizontalLayout = layout;
        tabs->centerPosition = center;
        for (int i = 0; i < 3; ++i) {
            engine::RectTransform* page = engine::RectTransform::Create("Page", strip);
            page->SetSizeDelta({200.0f, 400.0f});
            auto* tab = page->gameObject().AddComponent<TabObj>();
            // The content is a child of the page, so hiding it leaves the page itself active and
            // still taking its place in the layout.
            tab->content = &engine::RectTransform::Create("Content", page)->gameObject();
            // The index is captured by value, so each record names the page that sent it.
            // Subscribing before activation catches the reports of the first frames too.
            tab->OnOutOfScreen.AddForever([this, i](float d) { outOfScreen.push_back({i, d}); });
            tabs->itemsList.push_back(tab);
        }
        view->gameObject().SetActive(true);
        // OnChanged belongs to the class, not to this pager. The two frames run next must add
        // nothing to the list, since the scroll test expects it empty until its own scroll ends.
        UITabs::OnChanged.AddForever([this](int index, TabObj* page) { changed.push_back({index, page}); });
        RunFrames(2);
    }
    TabObj* Page(int i) const { return tabs->itemsList[static_cast<std::size_t>(i)].Get(); }

    UITabs* tabs = nullptr;
    std::vector<std::pair<int, float>> outOfScreen;
    std::vector<std::pair<int, TabObj*>> changed;
};

// A page's position is the strip offset that centres it. Page centres lie at 100, 320 and 540 from
// the strip's left edge, hence the negated values. With the strip at -100, page 1 is 220 off
// centre and its near edge is at 120, inside the view's half width of 150, so its content stays.
// Page 2 is 440 off centre with its near edge at 340, so it is hidden and reports 440.
TEST_F(TabsTest, PagesSitSideBySideAndFarOnesHideTheirContent) {
    EXPECT_FLOAT_EQ(UITabs::itemWidth, 200.0f);
    EXPECT_FLOAT_EQ(Page(0)->position, -100.0f);
    EXPECT_FLOAT_EQ(Page(1)->position, -320.0f);
    EXPECT_FLOAT_EQ(Page(2)->position, -540.0f);
    EXPECT_EQ(UITabs::CurrentIndex(), 0);
    EXPECT_TRUE(Page(0)->IsSelected());
    EXPECT_FLOAT_EQ(tabs->tabsLayoutRect->anchoredPosition().x, -100.0f);
    EXPECT_TRUE(Page(1)->content->activeSelf());
    EXPECT_FALSE(Page(2)->content->activeSelf());
    ASSERT_FALSE(outOfScreen.empty());
    EXPECT_EQ(outOfScreen.back().first, 2);
    EXPECT_FLOAT_EQ(outOfScreen.back().second, 440.0f);
}

// Asking for the current page or for a negative index starts nothing. Going two pages on ends
// between 0.35 and 0.40 seconds, and the change is announced once, at the end of the move rather
// than at its start.
TEST_F(TabsTest, ScrollToAPageTakesTimeByHowFarItIs) {
    UITabs::ScrollTo(0);
    UITabs::ScrollTo(-1);
    EXPECT_FALSE(UITabs::isChanging);
    UITabs::ScrollTo(2);
    EXPECT_TRUE(UITabs::isChanging);
    RunSeconds(0.35);
    EXPECT_TRUE(changed.empty());
    RunSeconds(0.05);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0], std::make_pair(2, Page(2)));
    EXPECT_FLOAT_EQ(tabs->tabsLayoutRect->anchoredPosition().x, -540.0f);
    EXPECT_TRUE(Page(2)->IsSelected());
    EXPECT_FALSE(Page(0)->IsSelected());
    EXPECT_FALSE(Page(0)->content->activeSelf());
    // Nothing after the last page.
    UITabs::ScrollNext();
    EXPECT_FALSE(UITabs::isChanging);
}

// Dragging left goes forward. The first drag travels 90 and falls back to page 0, the second
// travels 150 and turns to page 1, so the limit lies between them. The half seconds let the strip
// settle before the index is read.
TEST_F(TabsTest, ShortSwipeKeepsThePage) {
    engine::PointerEventData data;
    data.position = {500.0f, 900.0f};
    tabs->OnBeginDrag(data);
    data.position.x -= 90.0f;
    tabs->OnEndDrag(data);
    RunSeconds(0.5);
    EXPECT_EQ(UITabs::CurrentIndex(), 0);
    tabs->OnBeginDrag(data);
    // The event data is reused, so this drag starts at x 410, where the first one ended, and stops
    // at 260.
    data.position.x -= 150.0f;
    tabs->OnEndDrag(data);
    RunSeconds(0.5);
    EXPECT_EQ(UITabs::CurrentIndex(), 1);
}

TEST_F(TabsTest, TheCurrentPagesDotPlaysItsPressedAnimation) {
    engine::RectTransform* row = engine::RectTransform::Create("Dots", root);
    row->gameObject().SetActive(false);
    engine::RectTransform* dot = engine::RectTransform::Create("Dot", root);
    // The list copies this template for its items, so the toggle and the animator read from each
    // dot below have to be on it.
    dot->gameObject().AddComponent<engine::Toggle>();
    dot->gameObject().AddComponent<engine::Animator>();
    auto* dots = row->gameObject().AddComponent<ChildListExtend>();
    dots->item = &dot->gameObject();
    dots->contentRect = row;
    row->gameObject().SetActive(true);
    tabs->dotsIndicator = dots;
    // The pager was activated in SetUp, before it had any dots, so the layout is run again to make
    // one dot for each of the three pages.
    UITabs::UpdateLayout();
    ASSERT_EQ(dots->itemsLength(), 3);
    auto trigger = [dots](int i) {
        // A dot without an animator gives a readable text in the failure message instead of a null
        // access.
        auto* animator = dots->Get<engine::Toggle>(i)->gameObject().GetComponent<engine::Animator>();
        return animator ? animator->lastTrigger() : std::string("no animator");
    };
    UITabs::ScrollTo(2);
    RunSeconds(0.5);
    EXPECT_TRUE(dots->Get<engine::Toggle>(2)->isOn());
    EXPECT_EQ(trigger(2), "Pressed");
    // The strip passes page 1 on its way from 0 to 2, yet the dot of a page merely passed gets no
    // trigger.
    EXPECT_EQ(trigger(1), "");
}

using ControlsTest = UiTest;

// The label shows the value times the scale: 0.075 * 1000 = 75, by default with one decimal and
// the unit in capitals. UpdateStatus writes the label again from the changed fields without a new
// value being set.
TEST_F(ControlsTest, SliderStatusShowsTheScaledValueWithItsUnit) {
    engine::GameObject* object = engine::GameObject::Create("LatencySlider");
    auto* label = object->AddComponent<engine::Text>();
    auto* slider = object->AddComponent<UISlider>();
    slider->valueText = label;
    slider->scaleValue = 1000.0f;
    slider->valueName = "ms";
    slider->SetValue(0.075f);
    EXPECT_EQ(label->text, "75.0MS");
    slider->valueFormat = "";
    slider->toUpper = false;
    slider->UpdateStatus();
    EXPECT_EQ(label->text, "75ms");
}

// One object name serves twice: unchanged as the preference key, and in snake case as the event
// name, so LatencySlider becomes latency_slider. Renaming the object therefore moves both the
// stored value and the analytics. The event carries the value as text, not as a number.
TEST_F(ControlsTest, SliderStoresAndReportsUnderItsObjectName) {
    auto* slider = engine::GameObject::Create("LatencySlider")->AddComponent<UISlider>();
    // No engine slider was added by hand, so the component has to provide its own.
    ASSERT_NE(slider->slider.Get(), nullptr);
    slider->SetValue(0.1f);
    EXPECT_FLOAT_EQ(engine::Preferences::GetFloat("LatencySlider", -1.0f), 0.1f);
    ASSERT_EQ(AnalyticsManager::SentEvents().size(), 1u);
    const AnalyticsEvent& sent = AnalyticsManager::SentEvents().back();
    EXPECT_EQ(sent.name, "latency_slider");
    ASSERT_EQ(sent.parameters.size(), 1u);
    EXPECT_EQ(std::get<std::string>(*FindParam(sent.parameters, "value_change")), "0.1");
}

// Listeners hear the values on the way, but analytics gets a single event with the final value.
// The animation is still running after 0.06 seconds and over by 0.09.
TEST_F(ControlsTest, SliderAnimationReportsOnceAtItsEnd) {
    QualityManager::SetQuality(Quality::Ultra);
    auto* slider = engine::GameObject::Create("DragSlider")->AddComponent<UISlider>();
    std::vector<float> heard;
    slider->OnChangedAction([&heard](float v) { heard.push_back(v); });
    slider->SetValueAnimation(1.0f, 0.025f);
    RunSeconds(0.06);
    EXPECT_LT(slider->Value(), 1.0f);
    EXPECT_TRUE(AnalyticsManager::SentEvents().empty());
    RunSeconds(0.03);
    EXPECT_FLOAT_EQ(slider->Value(), 1.0f);
    EXPECT_GT(heard.size(), 2u);
    ASSERT_EQ(AnalyticsManager::SentEvents().size(), 1u);
    EXPECT_EQ(std::get<std::string>(*FindParam(AnalyticsManager::SentEvents()[0].parameters, "value_change")), "1.0");
    EXPECT_FLOAT_EQ(engine::Preferences::GetFloat("DragSlider", -1.0f), 1.0f);

    QualityManager::SetQuality(Quality::Low);
    slider->SetValueAnimation(0.5f);
    // No frame runs between the call and this check: at low quality the value jumps to its end
    // within the call, and that counts as a second report.
    EXPECT_FLOAT_EQ(slider->Value(), 0.5f);
    EXPECT_EQ(AnalyticsManager::SentEvents().size(), 2u);
}

// Activation itself reports the starting state: one off event, one analytics event and a stored 0.
// The click brings the second event and SetIsOn(false) the third, whose index is 2. A listener has
// to be attached while the object is inactive to hear the first report.
TEST_F(ControlsTest, ToggleReportsOnceWhenCreatedAndThenEachChange) {
    engine::GameObject* object = engine::GameObject::Create("MusicToggle");
    object->SetActive(false);
    auto* toggle = object->AddComponent<UIToggle>();
    int ons = 0, offs = 0;
    toggle->isOnEvent.AddForever([&ons] { ++ons; });
    toggle->isOffEvent.AddForever([&offs] { ++offs; });
    object->SetActive(true);
    EXPECT_EQ(offs, 1);
    ASSERT_EQ(AnalyticsManager::SentEvents().size(), 1u);
    EXPECT_EQ(AnalyticsManager::SentEvents()[0].name, "music_toggle");
    EXPECT_EQ(engine::Preferences::GetInt("MusicToggle", -1), 0);
    // The click goes to the engine toggle underneath, so this also checks that its change reaches
    // the wrapper.
    toggle->toggle->OnPointerClick({});
    EXPECT_TRUE(toggle->isOn());
    EXPECT_EQ(ons, 1);
    toggle->SetIsOn(false);
    EXPECT_EQ(offs, 2);
    ASSERT_EQ(AnalyticsManager::SentEvents().size(), 3u);
    EXPECT_EQ(std::get<bool>(*FindParam(AnalyticsManager::SentEvents()[2].parameters, "value_change")), false);
    EXPECT_EQ(UIToggle::instance(), toggle);
}

// With autoSaveLoad off, a change neither writes the preference nor moves the status key, which
// stays at Off even while the toggle is on.
TEST_F(ControlsTest, ToggleWithoutSavingLeavesItsStatusKey) {
    engine::GameObject* object = engine::GameObject::Create("Vibrate");
    object->SetActive(false);
    auto* label = object->AddComponent<UILocalizedText>();
    auto* toggle = object->AddComponent<UIVibrate>();
    toggle->status = label;
    toggle->autoSaveLoad = false;
    object->SetActive(true);
    RunFrames(1);
    EXPECT_EQ(label->Key(), "Off");
    toggle->SetIsOn(true);
    EXPECT_EQ(label->Key(), "Off");
    EXPECT_FALSE(engine::Preferences::HasKey("Vibrate"));
}

// The label is the slider value times 5 / 100 with two decimals, so 20 gives 1.00. The maximum is
// raised to 40 first so that 20 lies within the range.
TEST_F(ControlsTest, SliderLabelShowsAHundredthOfFivePerStep) {
    engine::GameObject* object = engine::GameObject::Create("Speed");
    object->SetActive(false);
    auto* control = object->AddComponent<engine::Slider>();
    control->maxValue = 40.0f;
    auto* text = object->AddComponent<engine::Text>();
    auto* follower = object->AddComponent<SilderOnValueChangeSetText>();
    follower->slider = control;
    follower->text = text;
    follower->label = "x";
    object->SetActive(true);
    control->SetValue(20.0f);
    EXPECT_EQ(text->text, "x1.00");
    control->SetValue(0.0f);
    EXPECT_EQ(text->text, "x0.00");
}

// Whether a beat is heard depends on the game state and on the quality, both static, so each test
// here starts from Idle and High.
class BeatTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        engine::GameObject::Create("State")->AddComponent<GameStateManager>();
        GameStateManager::Idle();
        QualityManager::SetQuality(Quality::High);
    }
};

// The peak alpha is half the strength, up to 1: 1.2 gives 0.6, while 4.0 would give 2 and is held
// at 1. The null entry in the sprite list has to be skipped.
TEST_F(BeatTest, SpritesFlashByBeatStrengthCappedByTheEndAlpha) {
    engine::GameObject* object = engine::GameObject::Create("Beat");
    object->SetActive(false);
    auto* sprite = engine::GameObject::Create("Glow")->AddComponent<engine::SpriteRenderer>();
    auto* flash = object->AddComponent<UIOnBeatColor>();
    flash->spriteOnBeats = {sprite, nullptr};
    flash->startColor = {1.0f, 1.0f, 1.0f, 0.2f};
    object->SetActive(true);
    // Activation already paints the start colour, before a beat has come.
    EXPECT_FLOAT_EQ(sprite->color.a, 0.2f);
    for (const auto& [strength, peak] : {std::pair{1.2f, 0.6f}, std::pair{4.0f, 1.0f}}) {
        SpectrumExtend::OnRhythmHandle.Invoke(strength);
        float highest = 0.0f;
        // The alpha is read before each frame is run, so the value set directly by the beat counts
        // as well as the later ones. The highest is kept because the frame of the peak is not
        // fixed.
        for (int frame = 0; frame < 12; ++frame, RunFrames(1)) highest = std::max(highest, sprite->color.a);
        EXPECT_NEAR(highest, peak, 1e-3f);
        RunSeconds(0.55);
        EXPECT_FLOAT_EQ(sprite->color.a, 0.2f);
    }
    // Not heard while disabled.
    flash->SetEnabled(false);
    // The same strength raised the alpha to 0.6 while the component was enabled.
    SpectrumExtend::OnRhythmHandle.Invoke(1.2f);
    RunSeconds(0.14);
    EXPECT_FLOAT_EQ(sprite->color.a, 0.2f);
}

// GameState::None stands for no limit on the state; otherwise the state must match, and here it is
// Idle. The quality must lie strictly above the given one: Normal against Normal is refused, High
// against Normal passes.
TEST_F(BeatTest, BeatsCountOnlyInTheirStateAndAboveTheirQuality) {
    struct Case {
        GameState onlyBeatOn;
        Quality onlyDoThan;
        Quality quality;
        bool heard;
    };
    for (const Case& c : {Case{GameState::Idle, Quality::Low, Quality::High, true},
                          Case{GameState::Play, Quality::Low, Quality::High, false},
                          Case{GameState::None, Quality::Normal, Quality::Normal, false},
                          Case{GameState::None, Quality::Normal, Quality::Low, false},
                          Case{GameState::None, Quality::Normal, Quality::High, true}}) {
        QualityManager::SetQuality(c.quality);
        EXPECT_EQ(BeatAllowed(c.onlyBeatOn, c.onlyDoThan), c.heard);
    }
}

TEST_F(BeatTest, TransformsPulseInTurnOnePerBeat) {
    engine::GameObject* object = engine::GameObject::Create("Rows");
    // The object is active, so the component must listen from here on: the first beat comes before
    // a frame has run.
    auto* pulse = object->AddComponent<UIOnBeatScale>();
    std::vector<engine::GameObject*> rows;
    for (int i = 0; i < 3; ++i) rows.push_back(engine::GameObject::Create("Row"));
    pulse->transformsOnBeat = {rows[0], rows[1], rows[2]};
    std::vector<int> pulsed;
    for (int beat = 0; beat < 4; ++beat) {
        SpectrumExtend::OnRhythmHandle.Invoke(1.0f);
        for (int i = 0; i < 3; ++i)
            if (engine::TweenManager::IsTweening(rows[static_cast<std::size_t>(i)])) pulsed.push_back(i);
        // Long enough for the pulse to end, so that the next round finds only the row started by
        // its own beat.
        RunSeconds(0.5);
    }
    EXPECT_EQ(pulsed, (std::vector<int>{0, 1, 2, 0}));
    // Fewer transforms between beats: the index stays in range.
    pulse->transformsOnBeat.resize(1);
    // After rows 0, 1, 2 and 0 the next would be row 1, which the shortened list no longer has, so
    // the pulse has to land on row 0.
    SpectrumExtend::OnRhythmHandle.Invoke(1.0f);
    EXPECT_TRUE(engine::TweenManager::IsTweening(rows[0]));
}

// Without a manager in the scene, setting a colour changes nothing. Once there is one, the marked
// text registers itself within a frame, and adding it again with alpha 255 is ignored: the list
// keeps one entry and the alpha stays at 200. The tag C80A00 is the default accent, red 200 and
// green 10.
TEST_F(ControlsTest, AccentPaintsEachMarkedElementOnce) {
    EXPECT_EQ(UIAccentColorManager::AccentColor(), UIAccentColorManager::defaultAccent);
    UIAccentColorManager::SetAccentColor({0.0f, 1.0f, 0.0f, 1.0f});
    EXPECT_EQ(UIAccentColorManager::AccentColor(), UIAccentColorManager::defaultAccent);
    engine::GameObject::Create("Accent")->AddComponent<UIAccentColorManager>();
    engine::GameObject* object = engine::GameObject::Create("Title");
    auto* text = object->AddComponent<engine::Text>();
    object->AddComponent<UIAccentColor>();
    RunFrames(1);
    UIAccentColorManager::Add(text, 255);
    ASSERT_EQ(UIAccentColorManager::texts.size(), 1u);
    EXPECT_EQ(text->color, glm::vec4(glm::vec3(UIAccentColorManager::defaultAccent), 200.0f / 255.0f));
    EXPECT_EQ(UIAccentColorManager::AccentToString("Go"), "<color=#C80A00FF>Go</color>");

    // Cleared so that the checks below see only messages caused by their own calls. An all-zero
    // colour and the colour already in use are both passed over without an update.
    logLines.clear();
    UIAccentColorManager::SetAccentColor(glm::vec4(0.0f));
    UIAccentColorManager::SetAccentColor(UIAccentColorManager::defaultAccent);
    EXPECT_FALSE(HasLogContaining("UpdateColor"));
    const glm::vec4 blue{0.0f, 0.2f, 1.0f, 1.0f};
    UIAccentColorManager::SetAccentColor(blue);
    EXPECT_TRUE(HasLogContaining("UpdateColor - images: 0- texts: 1"));
    // Alpha is left out of the comparison; only red, green and blue are expected to follow the
    // accent.
    EXPECT_EQ(glm::vec3(text->color), glm::vec3(blue));
}

// ModifyMesh recolours the vertices in place, so the second call works on the result of the first.
// Corners run bottom left, top left, top right, bottom right: the horizontal run makes corner 0
// red and corner 2 blue.
TEST_F(ControlsTest, GradientRunsAcrossTheMeshAndBlends) {
    auto* gradient = engine::GameObject::Create("Bar")->AddComponent<UIGradient>();
    gradient->effectGradient = UIGradient::Set({1, 0, 0, 1}, {0, 0, 1, 1});
    engine::UiMesh mesh(1);
    const glm::vec2 corners[4] = {{-50, -10}, {-50, 10}, {50, 10}, {50, -10}};
    // White vertices, so that multiplying yields the gradient's own colours.
    for (int i = 0; i < 4; ++i) mesh[0].quad[static_cast<std::size_t>(i)] = {corners[i], {0, 0}, glm::vec4(1.0f)};
    gradient->blendMode = UIGradient::Blend::Multiply;
    gradient->ModifyMesh(mesh, {});
    EXPECT_EQ(mesh[0].quad[0].color, glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(mesh[0].quad[2].color, glm::vec4(0, 0, 1, 1));
    gradient->gradientType = UIGradient::Type::Vertical;
    gradient->blendMode = UIGradient::Blend::Override;
    gradient->ModifyMesh(mesh, {});
    // Top left was red after the horizontal run. Override makes it the blue of the vertical end,
    // where multiplying red by blue would have left black.
    EXPECT_EQ(mesh[0].quad[1].color, glm::vec4(0, 0, 1, 1));
    EXPECT_EQ(gradient->colorFirst(), glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(UIGradient().colorLast(), glm::vec4(200, 25, 25, 255) / 255.0f);
}

}  // namespace
