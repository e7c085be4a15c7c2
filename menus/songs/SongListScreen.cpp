#include "menus/songs/SongListScreen.h"

#include "menus/settings/PopupSetting.h"
#include "menus/daily/PopupDailyLogin.h"
#include "menus/songs/PopupStage.h"
#include "menus/songs/StageUI.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Layout.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiBuilder.h"
#include "platform/ui/Canvas.h"
#include "ui/TabObj.h"
#include "ui/UIAccentColor.h"
#include "ui/UIDotsIndicator.h"
#include "ui/UIGradient.h"
#include "ui/UILocalizedText.h"
#include "ui/UIOnBeat.h"
#include "ui/UITabs.h"
#include "ui/Theme.h"
#include "ui/ThemeArt.h"
#include "ui/UIAnimation.h"
#include "ui/UILocalizedText.h"
#include "ui/UIWallet.h"
#include "services/LocalizedManager.h"

#include <array>
#include <vector>

namespace {

using engine::Anchor;
using engine::RectTransform;
using engine::UiBuilder;
using Type = Theme::Type;
using Gap = Theme::Gap;

constexpr float RowWidth = 940.0f;
constexpr float RowHeight = 250.0f;
constexpr float RowSpacing = 30.0f;
constexpr float ThumbSide = 190.0f;
constexpr float PageWidth = 940.0f;
constexpr int StarSide = 48;
// The page dots at the right end of the pages' line.
constexpr float DotsWidth = 110.0f;
constexpr float DotsOffset = 55.0f;

engine::Text* Line(RectTransform& column, const char* name, Type type, glm::vec4 color, float height) {
    return UiBuilder::Label(*UiBuilder::Item(column, name, {engine::FromContent, height}, {1.0f, engine::FromContent}),
                            Theme::Text(type, color, engine::TextAnchor::MiddleLeft));
}

engine::Image* Picture(RectTransform& parent, const char* name, const engine::Place& place) {
    RectTransform* rect = UiBuilder::Node(parent, name, place);
    auto* image = rect->gameObject().AddComponent<engine::Image>();
    image->raycastTarget = false;
    return image;
}

// Name, description, stars and rank beside the thumbnail.
void BuildInfo(RectTransform& face, StageUI& row) {
    const float left = ThumbSide + Theme::Space(Gap::Medium) * 2.0f;
    constexpr float right = 320.0f;
    RectTransform* info =
        UiBuilder::Node(face, "Info", {Anchor::Stretch, {}, {(left - right) / 2.0f, 0.0f}, {(left + right) / 2.0f, 20.0f}});
    UiBuilder::Column(*info, Theme::Stack(Gap::Tight));
    row.nameInfo = Line(*info, "Name", Type::Body, Theme::Color::text, 60.0f);
    row.descriptionInfo = Line(*info, "Description", Type::Caption, Theme::Color::textMuted, 50.0f);
    RectTransform* marks = UiBuilder::Item(*info, "Marks", {engine::FromContent, 60.0f}, {1.0f, engine::FromContent});
    engine::StackStyle line = Theme::Stack(Gap::Small, Gap::None, engine::TextAnchor::MiddleLeft);
    line.expandAcross = false;
    UiBuilder::Row(*marks, line);
    const glm::vec2 strip{StarSide * 3.0f, static_cast<float>(StarSide)};
    row.starImage = UiBuilder::Panel(*UiBuilder::Item(*marks, "Stars", strip, {0.0f, 0.0f}), Theme::Plain(Theme::Color::text));
    row.starImageHard =
        UiBuilder::Panel(*UiBuilder::Item(*marks, "StarsHard", strip, {0.0f, 0.0f}), Theme::Plain(Theme::Color::accent));
    row.rankInfo = UiBuilder::Label(*UiBuilder::Item(*marks, "Rank", {60.0f, 60.0f}, {0.0f, 0.0f}),
                                    Theme::Text(Type::Body, Theme::Color::second));
    row.perfectInfo = UiBuilder::Label(*UiBuilder::Item(*marks, "Accuracy", {120.0f, 60.0f}, {0.0f, 0.0f}),
                                       Theme::Text(Type::Caption, Theme::Color::textMuted));
    row.marksObject = &marks->gameObject();
    // A locked song's terms take the place of its stars.
    row.termsInfo = Line(*info, "Terms", Type::Caption, Theme::Color::star, 60.0f);
    row.termsInfo->gameObject().SetActive(false);
}

// The play button and the favourite mark at the row's right end.
void BuildControls(RectTransform& face, StageUI& row) {
    const float gap = Theme::Space(Gap::Medium);
    engine::Button* play = UiBuilder::IconButton(face, "Play", {Anchor::Right, {150.0f, 150.0f}, {-gap, 0.0f}},
                                                 Theme::RoundButton(Theme::Glyph::play, Theme::Color::accent));
    row.buttonPlay = play;
    // A locked song offers its unlock in the same place, in another colour;
    // shown only instead of the play button, as the own-song button is.
    RectTransform* locked = UiBuilder::Node(face, "LockedSong", {Anchor::Right, {150.0f, 150.0f}, {-gap, 0.0f}});
    engine::Button* unlock = UiBuilder::IconButton(*locked, "Unlock", {},
                                                   Theme::RoundButton(Theme::Glyph::lock, Theme::Color::quiet));
    unlock->gameObject().SetActive(false);
    row.buttonUnlock = unlock;
    // The own-song entry's button takes the play button's place on that row only.
    RectTransform* own = UiBuilder::Node(face, "OwnSong", {Anchor::Right, {150.0f, 150.0f}, {-gap, 0.0f}});
    UiBuilder::Panel(*own, Theme::Plain(Theme::Color::clear));
    RectTransform* addRect = UiBuilder::Node(*own, "AddSong");
    auto* add = addRect->gameObject().AddComponent<engine::Button>();
    add->targetGraphic = UiBuilder::Panel(*addRect, Theme::Panel(Theme::Color::second, true));
    row.imageLocalSong = UiBuilder::Icon(*UiBuilder::Node(*addRect, "Picture", {Anchor::Top, {64.0f, 64.0f}, {0.0f, -12.0f}}),
                                         Theme::Icon(Theme::Glyph::unlock, Type::Body, Theme::Color::textOnLight));
    row.buttonLocalSongPrice = UiBuilder::Label(*UiBuilder::Node(*addRect, "Price", {Anchor::StretchBottom, {0.0f, 60.0f}, {0.0f, 14.0f}}),
                                                Theme::Text(Type::Caption, Theme::Color::textOnLight), LocalizedManager::Key("base_Add"));
    row.buttonLocalSong = add;
    row.spriteAddLocalSong = Theme::IconSprite(Theme::Glyph::add, Type::Body);
    row.spriteVideoLocalSong = Theme::IconSprite(Theme::Glyph::video, Type::Body);
    addRect->gameObject().SetActive(false);
    RectTransform* favorite = UiBuilder::Node(face, "Favorite", {Anchor::Right, {80.0f, 80.0f}, {-gap - 150.0f - 30.0f, 0.0f}});
    UiBuilder::Panel(*favorite, Theme::Plain(Theme::Color::clear, true));
    auto* toggle = favorite->gameObject().AddComponent<engine::Toggle>();
    RectTransform* heart = UiBuilder::Node(*favorite, "On");
    toggle->graphic = UiBuilder::Icon(*heart, Theme::Icon(Theme::Glyph::favorite, Type::Heading, Theme::Color::accent));
    RectTransform* outline = UiBuilder::Node(*favorite, "Off");
    UiBuilder::Icon(*outline, Theme::Icon(Theme::Glyph::favoriteBorder, Type::Heading, Theme::Color::textFaint));
    outline->transform().SetAsFirstSibling();
    toggle->SetIsOnWithoutNotify(false);
    row.toogleFavorite = toggle;
    // Shown for the player's own songs, left of the favourite mark.
    row.buttonDelete = UiBuilder::IconButton(face, "Delete", {Anchor::Right, {80.0f, 80.0f}, {-gap - 150.0f - 130.0f, 0.0f}},
                                             Theme::RoundButton(Theme::Glyph::trash, Theme::Color::shade));
    row.buttonDelete->gameObject().SetActive(false);
    // Wide enough for the word in every language.
    // Its right end clear of the thumbnail's preview button: a longer word reaches out past the row's edge.
    RectTransform* badge = UiBuilder::Node(face, "New", {Anchor::TopLeft, {140.0f, 44.0f}, {0.0f, -26.0f}});
    UiBuilder::Panel(*badge, Theme::Panel(Theme::Color::second, false));
    UILocalizedText::Attach(*UiBuilder::Label(*UiBuilder::Node(*badge, "Text"), Theme::Text(Type::Caption, Theme::Color::textOnLight)),
                            "base_New");
    row.noticeObj = &badge->gameObject();
}

// The developer's edit button, shown only in developer mode.
void BuildDeveloperButtons(RectTransform& face, StageUI& row) {
    const UiBuilder::LabelledButton edit = UiBuilder::TextButton(face, "Edit", Theme::Button(Theme::Color::second));
    UILocalizedText::Attach(*edit.label, "base_Edit");
    // Above the play button, clear of it.
    UiBuilder::Put(*RectTransform::Of(&edit.button->gameObject()), {Anchor::TopRight, {120.0f, 44.0f}, {-12.0f, -4.0f}});
    edit.button->gameObject().SetActive(false);
    row.buttonEdit = edit.button;
}

// One row: the face (the row's first child, its main button) with a
// mirrored accent band, the thumbnail and index, the texts and controls.
StageUI* BuildRow(RectTransform& content) {
    RectTransform* rowRect = UiBuilder::Node(content, "Stage", {Anchor::Top, {RowWidth, RowHeight}, {}});
    UiBuilder::Ask(*rowRect, {RowWidth, RowHeight}, {0.0f, 0.0f});
    auto* row = rowRect->gameObject().AddComponent<StageUI>();
    RectTransform* face = UiBuilder::Node(*rowRect, "Face");
    face->gameObject().AddComponent<engine::CanvasGroup>();
    auto* main = face->gameObject().AddComponent<engine::Button>();
    main->targetGraphic = UiBuilder::Panel(*face, Theme::Panel(Theme::Color::panel, true));
    row->button = main;
    row->content = face;
    RectTransform* flip = UiBuilder::Node(*face, "Band");
    row->flipTransform = flip;
    RectTransform* stripe = UiBuilder::Node(*flip, "Stripe", {Anchor::StretchLeft, {12.0f, 0.0f}, {20.0f, 0.0f}, {0.0f, 30.0f}});
    // The band runs down the interface's accent gradient.
    auto* band = stripe->gameObject().AddComponent<UIAccentColor>();
    band->image = UiBuilder::Panel(*stripe, Theme::Plain(Theme::Color::accent));
    band->gradient = stripe->gameObject().AddComponent<UIGradient>();
    band->gradient->gradientType = UIGradient::Type::Vertical;
    const float gap = Theme::Space(Gap::Medium);
    row->thumbImage = Picture(*face, "Thumb", {Anchor::Left, {ThumbSide, ThumbSide}, {gap + 10.0f, 0.0f}});
    RectTransform* thumb = RectTransform::Of(&row->thumbImage->gameObject());
    row->buttonPreviewPlay = UiBuilder::IconButton(*thumb, "Preview", {Anchor::TopRight, {64.0f, 64.0f}, {-8.0f, -8.0f}},
                                                   Theme::RoundButton(Theme::Glyph::listen, Theme::Color::shade));
    RectTransform* fill = UiBuilder::Node(*RectTransform::Of(&row->buttonPreviewPlay->gameObject()), "Process",
                                          {Anchor::StretchBottom, {0.0f, 8.0f}, {}, {6.0f, 0.0f}});
    row->buttonPreviewProcess = UiBuilder::Meter(*fill, Theme::Bar(Theme::Color::second));
    row->buttonPreviewProcess->raycastTarget = false;
    // Under the thumbnail's buttons: a locked song can still be listened to.
    RectTransform* lock = UiBuilder::Node(*thumb, "Lock");
    UiBuilder::Panel(*lock, Theme::Plain(Theme::Color::shade));
    // Up and left, clear of the index below and the listen button to the right.
    UiBuilder::Icon(*UiBuilder::Node(*lock, "Icon", {Anchor::Centre, {72.0f, 72.0f}, {-18.0f, 18.0f}}),
                    Theme::Icon(Theme::Glyph::lock, Type::Display, Theme::Color::text));
    lock->transform().SetAsFirstSibling();
    lock->gameObject().SetActive(false);
    row->lockObject = &lock->gameObject();
    RectTransform* number = UiBuilder::Node(*RectTransform::Of(&row->thumbImage->gameObject()), "Index",
                                            {Anchor::BottomLeft, {70.0f, 60.0f}, {35.0f, 30.0f}});
    UiBuilder::Panel(*number, Theme::Plain(Theme::Color::shade));
    row->index = UiBuilder::Label(*UiBuilder::Node(*number, "Text"), Theme::Text(Type::Body, Theme::Color::text));
    BuildInfo(*face, *row);
    BuildControls(*face, *row);
    BuildDeveloperButtons(*face, *row);
    row->onBeatTransform = {RectTransform::Of(&row->thumbImage->gameObject()),
                            RectTransform::Of(&row->buttonPlay->gameObject())};
    for (int stars = 0; stars <= 3; ++stars) row->starSpites.push_back(ThemeArt::StarStrip(stars, StarSide));
    return row;
}

struct View {
    const char* name;
    const char* page;
    PopupStage::ViewType type;
    const char* label;
    const char* caption;
};
constexpr std::array<View, 3> Views{{
    {"ViewFavorite", "PageFavorite", PopupStage::ViewType::Favorite, "base_Favourites", "base_FavouritesCaption"},
    {"ViewAll", "PageAll", PopupStage::ViewType::All, "base_AllSongs", "base_AllSongsCaption"},
    {"ViewLocal", "PageLocal", PopupStage::ViewType::Local, "base_MySongs", "base_MySongsCaption"},
}};

// One view is on at a time: a tap on the view shown keeps it on.
void ShowSwitches(PopupStage& list) {
    for (std::size_t at = 0; at < list.switchToggles.size(); ++at)
        if (engine::Toggle* each = list.switchToggles[at].Get())
            each->SetIsOnWithoutNotify(static_cast<int>(at) == static_cast<int>(list.viewType));
}

// The views as a tab strip: one page per view, a line saying what it
// holds, slid to the centre by the switch over it or by a swipe.
UITabs* BuildPages(RectTransform& screen) {
    // Clear of the page dots at the line's end, on both sides to stay centred.
    const float inset = Theme::Space(Gap::Medium) + DotsOffset + DotsWidth + Theme::Space(Gap::Tight);
    RectTransform* view = UiBuilder::Node(screen, "ViewPages", {Anchor::StretchTop, {0.0f, 60.0f}, {0.0f, -328.0f}, {inset, 0.0f}});
    view->gameObject().SetActive(false);
    UiBuilder::Panel(*view, Theme::Plain(Theme::Color::clear, true));
    view->gameObject().AddComponent<engine::Mask>()->showMaskGraphic = false;
    RectTransform* center = UiBuilder::Node(*view, "Center", {Anchor::Centre, {10.0f, 10.0f}, {}});
    RectTransform* strip = UiBuilder::Node(*view, "Strip", {Anchor::Centre, {PageWidth * Views.size(), 60.0f}, {}});
    strip->SetPivot({0.0f, 0.5f});
    engine::StackStyle row = Theme::Stack(Gap::None);
    row.expandAlong = false;
    engine::HorizontalLayoutGroup* layout = UiBuilder::Row(*strip, row);
    auto* area = view->gameObject().AddComponent<engine::ScrollRect>();
    area->content = strip;
    area->vertical = false;
    area->movementType = engine::ScrollRect::MovementType::Unrestricted;
    auto* tabs = view->gameObject().AddComponent<UITabs>();
    tabs->scrollArea = area;
    tabs->contentLayoutRect = view;
    tabs->tabsLayoutRect = strip;
    tabs->tabsHorizontalLayout = layout;
    tabs->centerPosition = center;
    for (const View& each : Views) {
        RectTransform* page = UiBuilder::Item(*strip, each.page, {PageWidth, 60.0f}, {0.0f, 0.0f});
        // Its own width from the start: the strip measures a page before the row first lays them out.
        UiBuilder::Put(*page, {Anchor::Left, {PageWidth, 60.0f}});
        auto* tab = page->gameObject().AddComponent<TabObj>();
        engine::Text* caption =
            UiBuilder::Label(*UiBuilder::Node(*page, "Caption"), Theme::Text(Type::Caption, Theme::Color::textMuted));
        UILocalizedText::Attach(*caption, each.caption);
        tab->content = &caption->gameObject();
        tabs->itemsList.emplace_back(tab);
    }
    // The strip opens on the view the list opens with.
    tabs->currentIndex = static_cast<int>(PopupStage::ViewType::All);
    tabs->currentItem = tabs->itemsList[static_cast<std::size_t>(tabs->currentIndex)];
    view->gameObject().SetActive(true);
    return tabs;
}

// Page dots at the end of the pages' line, the shown page's lit.
UIDotsIndicator* BuildDots(RectTransform& screen) {
    const float margin = Theme::Space(Gap::Medium);
    return UIDotsIndicator::Build(*UiBuilder::Node(screen, "ViewDots", {Anchor::TopRight, {DotsWidth, 60.0f}, {-margin - DotsOffset, -328.0f}}));
}

// The view switches over the list: favourites, all songs, own songs; each
// is the head of its page in the tab strip.
void BuildSwitches(RectTransform& screen, PopupStage& list) {
    const float margin = Theme::Space(Gap::Medium);
    RectTransform* bar = UiBuilder::Node(screen, "Views", {Anchor::StretchTop, {0.0f, 110.0f}, {0.0f, -230.0f}, {margin, 0.0f}});
    engine::StackStyle style = Theme::Stack(Gap::Small);
    style.expandAlong = true;
    UiBuilder::Row(*bar, style);
    UITabs* tabs = BuildPages(screen);
    tabs->dotsIndicator = BuildDots(screen);
    for (std::size_t i = 0; i < Views.size(); ++i) {
        RectTransform* cell = UiBuilder::Item(*bar, Views[i].name, {engine::FromContent, 110.0f}, {1.0f, engine::FromContent});
        UiBuilder::Panel(*cell, Theme::Panel(Theme::Color::dim, true));
        auto* toggle = cell->gameObject().AddComponent<engine::Toggle>();
        RectTransform* on = UiBuilder::Node(*cell, "On");
        toggle->graphic = UiBuilder::Panel(*on, Theme::Panel(Theme::Color::quiet, false));
        UILocalizedText::Attach(*UiBuilder::Label(*UiBuilder::Node(*cell, "Label"), Theme::Text(Type::Body)), Views[i].label);
        toggle->SetIsOnWithoutNotify(Views[i].type == list.viewType);
        TabObj* page = tabs->itemsList[i].Get();
        page->component = toggle;
        const PopupStage::ViewType view = Views[i].type;
        const int index = static_cast<int>(i);
        toggle->onValueChanged.Add(list, [&list, view, index](bool isOn) {
            // Refused while the strip slides, as the strip refuses it.
            if (isOn && !UITabs::isChanging) {
                list.Switch(view);
                UITabs::ScrollTo(index);
            }
            ShowSwitches(list);
        });
        list.switchToggles.emplace_back(toggle);
    }
    // A swipe over the pages changes the view as its switch does.
    UITabs::OnChanged.Add(list, [&list](int index, TabObj*) {
        if (index < 0 || index >= static_cast<int>(Views.size())) return;
        list.Switch(Views[static_cast<std::size_t>(index)].type);
        ShowSwitches(list);
    });
}

// The list area: viewport, centre marker and the content column of rows.
UIScrollSnapVertical* BuildList(RectTransform& screen, StageUI*& rowTemplate) {
    constexpr float top = 360.0f;
    constexpr float bottom = 80.0f;
    RectTransform* area =
        UiBuilder::Node(screen, "Songs", {Anchor::Stretch, {}, {0.0f, (bottom - top) / 2.0f}, {0.0f, (top + bottom) / 2.0f}});
    area->gameObject().SetActive(false);
    UiBuilder::Panel(*area, Theme::Plain(Theme::Color::clear, true));
    RectTransform* viewport = UiBuilder::Node(*area, "Viewport");
    RectTransform* center = UiBuilder::Node(*area, "Center", {Anchor::Centre, {10.0f, 10.0f}, {}});
    // Anchored on the viewport's centre: the list's targets are offsets from there.
    RectTransform* content = UiBuilder::Node(*viewport, "Content", {Anchor::Centre, {RowWidth, 0.0f}, {}});
    content->SetPivot({0.5f, 1.0f});
    auto* column = content->gameObject().AddComponent<engine::VerticalLayoutGroup>();
    column->spacing = RowSpacing;
    column->padding.top = RowSpacing / 2.0f;
    column->childControlHeight = false;
    column->childForceExpandHeight = false;
    column->childAlignment = engine::TextAnchor::UpperCenter;
    column->childControlWidth = false;
    column->childForceExpandWidth = false;
    content->gameObject().AddComponent<engine::ContentSizeFitter>()->verticalFit =
        engine::ContentSizeFitter::FitMode::PreferredSize;
    rowTemplate = BuildRow(*content);

    auto* scroll = area->gameObject().AddComponent<engine::ScrollRect>();
    scroll->content = content;
    scroll->viewport = viewport;
    scroll->horizontal = false;
    scroll->movementType = engine::ScrollRect::MovementType::Unrestricted;
    auto* snap = area->gameObject().AddComponent<UIScrollSnapVertical>();
    snap->item = &rowTemplate->gameObject();
    snap->centerTransform = center;
    area->gameObject().SetActive(true);
    return snap;
}

// The empty favourites view says how a song gets there: its heart.
engine::GameObject* BuildFavoritesHint(RectTransform& area) {
    RectTransform* hint = UiBuilder::Node(area, "FavoritesEmpty", {Anchor::Centre, {RowWidth, 320.0f}});
    UiBuilder::Column(*hint, Theme::Stack(Gap::Small, Gap::None, engine::TextAnchor::MiddleCenter));
    UiBuilder::Icon(*UiBuilder::Item(*hint, "Heart", {engine::FromContent, 140.0f}),
                    Theme::Icon(Theme::Glyph::favoriteBorder, Type::Display, Theme::Color::accent));
    RectTransform* words = UiBuilder::Item(*hint, "Text", {engine::FromContent, 140.0f});
    UiBuilder::Label(*words, Theme::Text(Type::Body, Theme::Color::textMuted));
    words->gameObject().AddComponent<UILocalizedText>()->SetKey(PopupStage::FavoritesEmptyKey);
    hint->gameObject().SetActive(false);
    return &hint->gameObject();
}

}  // namespace

PopupStage* SongListScreen::Build(RectTransform& root) {
    RectTransform* rect = UiBuilder::Node(root, "PopupStage");
    UiBuilder::Panel(*rect, Theme::Plain(Theme::Color::dim));
    UIAnimation* anim = UIAnimation::AddFade(rect->gameObject());
    anim->timeAnimationIn = 0.25f;
    anim->timeAnimationOut = 0.2f;
    auto* list = rect->gameObject().AddComponent<PopupStage>();
    list->anim = anim;
    list->addLocalSong = true;
    const float margin = Theme::Space(Gap::Medium);
    RectTransform* title = UiBuilder::Node(*rect, "Title", {Anchor::StretchTop, {0.0f, 120.0f}, {0.0f, -100.0f}, {margin, 0.0f}});
    // The heading pulses with the beats of the song the list plays.
    RectTransform* headingRect = UiBuilder::Node(*title, "Heading", {Anchor::Centre, {420.0f, 120.0f}});
    UILocalizedText::Attach(*UiBuilder::Label(*headingRect, Theme::Text(Type::Title, Theme::Color::text)), "base_Songs");
    auto* pulse = rect->gameObject().AddComponent<UIOnBeatScale>();
    pulse->transformsOnBeat.emplace_back(&headingRect->gameObject());
    pulse->onlyBeatOn = GameState::Idle;
    RectTransform* badge = UiBuilder::Node(*title, "Notice", {Anchor::Right, {40.0f, 40.0f}, {-300.0f, 20.0f}});
    UiBuilder::Icon(*badge, Theme::Icon(Theme::Glyph::info, Type::Body, Theme::Color::second));
    list->notice = &badge->gameObject();
    engine::Button* setting = UiBuilder::IconButton(*title, PopupSetting::OpenName, {Anchor::Right, {110.0f, 110.0f}},
                                                    Theme::RoundButton(Theme::Glyph::settings, Theme::Color::quiet));
    setting->onClick.Add(*list, [] { PopupSetting::Show(); });
    // The ball shop opens from here; the shop wires it and its dot.
    engine::Button* shop = UiBuilder::IconButton(*title, "Shop", {Anchor::Right, {110.0f, 110.0f}, {-130.0f, 0.0f}},
                                                 Theme::RoundButton(Theme::Glyph::shop, Theme::Color::accent));
    RectTransform* dot = UiBuilder::Node(*RectTransform::Of(&shop->gameObject()), "Notice", {Anchor::TopRight, {36.0f, 36.0f}, {-10.0f, -10.0f}});
    UiBuilder::Panel(*dot, Theme::Panel(Theme::Color::star, false));
    dot->gameObject().SetActive(false);
    list->shopButton = shop;
    list->shopNotice = &dot->gameObject();
    engine::Button* daily = UiBuilder::IconButton(*title, "Daily", {Anchor::Left, {110.0f, 110.0f}, {55.0f, 0.0f}},
                                                  Theme::RoundButton(Theme::Glyph::gift, Theme::Color::accent));
    daily->onClick.AddForever([] { PopupDailyLogin::Show(); });
    // The wallet beside the gift, so every price on the list can be held against it.
    // Above the title's buttons, in the corner: on a narrow phone the title row has no room beside its heading.
    UIWallet::Build(*rect, {Anchor::TopLeft, {220.0f, 70.0f}, {margin, -15.0f}});
    BuildSwitches(*rect, *list);
    StageUI* rowTemplate = nullptr;
    list->scrollView = BuildList(*rect, rowTemplate);
    RectTransform* soon = UiBuilder::Node(*RectTransform::Of(&rowTemplate->transform().parent()->gameObject()), "ComingSoon",
                                          {Anchor::Top, {RowWidth, 140.0f}, {}});
    UiBuilder::Ask(*soon, {RowWidth, 140.0f}, {0.0f, 0.0f});
    UILocalizedText::Attach(*UiBuilder::Label(*soon, Theme::Text(Type::Body, Theme::Color::textFaint)), "base_MoreSongsSoon");
    list->comingSoon = &soon->gameObject();
    list->favoritesEmpty = BuildFavoritesHint(*RectTransform::Of(&list->scrollView->gameObject()));
    list->defaultThumbs = {ThemeArt::Gradient(0, Theme::Color::accent, Theme::Color::backdrop),
                           ThemeArt::Gradient(1, Theme::Color::second, Theme::Color::backdrop),
                           ThemeArt::Gradient(2, Theme::Color::star, Theme::Color::backdrop)};
    return list;
}
