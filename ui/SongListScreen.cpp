/*
 * Builds the song list screen under a given root and returns its PopupStage with the fields wired.
 * Build makes the heading bar with its buttons, BuildSwitches adds the view switches with a tab
 * strip and page dots, and BuildList adds the scrolling area with one model row for the snap list.
 * A tap on a switch and a swipe over the strip both end in the list's Switch and in ShowSwitches,
 * which keeps the toggles in step with the list. The order of Views ties switches, pages and view
 * types together.
 */
#include "ui/SongListScreen.h"

#include "menus/PopupSetting.h"
#include "menus/PopupDailyLogin.h"
#include "menus/PopupStage.h"
#include "menus/StageUI.h"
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
#include "ui/UIOnBeat.h"
#include "ui/UITabs.h"
#include "ui/Theme.h"
#include "ui/UIAnimation.h"
#include "ui/UILocalizedText.h"
#include "ui/UIWallet.h"
#include "services/LocalizedManager.h"

#include <array>
#include <cmath>
#include <numbers>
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

// Whether a point lies inside a five-pointed star of radius 1 about the origin.
bool InStar(float x, float y) {
    const float radius = std::hypot(x, y);
    if (radius > 1.0f) return false;
    constexpr float step = 2.0f * std::numbers::pi_v<float> / 5.0f;
    // atan2 with x first measures from the positive y axis, so a tip points up. It returns -2.5 to
    // 2.5 steps; adding ten steps keeps the remainder below from going negative. Without them an
    // angle of -0.25 of a step would leave t at 1.5 instead of 0.5.
    const float angle = std::atan2(x, y) + step * 10.0f;
    const float t = std::abs(std::fmod(angle, step) / step - 0.5f) * 2.0f;
    // The radius allowed at this angle: 1 at the tips, 0.45 in the notches between, and 0.5875
    // where t is 0.5.
    return radius <= 0.45f + 0.55f * t * t;
}

}  // namespace

// Paints three stars side by side, the first `filled` lit. A count of 3 or more lights the whole
// strip and 0 or less none of it. It is a class member rather than a local helper, so it stands
// between the two unnamed namespaces; BuildRow below uses it.
std::shared_ptr<engine::Sprite> SongListScreen::StarStrip(int filled) {
    constexpr int width = StarSide * 3;
    // Painted when first drawn: a run that never shows the list never pays.
    return engine::Sprite::Painted("stars" + std::to_string(filled), width, StarSide, [filled] {
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width * StarSide * 4), 0);
        for (int y = 0; y < StarSide; ++y) {
            for (int x = 0; x < width; ++x) {
                const int slot = x / StarSide;
                // The pixel's centre inside its 48-pixel cell, scaled to the range -1.1 to 1.1:
                // the outermost columns land at -1.0771 and 1.0771, so a star of radius 1 does not
                // touch its neighbour.
                const float u = (static_cast<float>(x % StarSide) + 0.5f) / StarSide * 2.2f - 1.1f;
                const float v = 1.1f - (static_cast<float>(y) + 0.5f) / StarSide * 2.2f;
                if (!InStar(u, v)) continue;
                const glm::vec4 color = slot < filled ? Theme::Color::star : Theme::Color::track;
                std::uint8_t* pixel = &rgba[static_cast<std::size_t>((y * width + x) * 4)];
                for (int c = 0; c < 4; ++c) pixel[c] = static_cast<std::uint8_t>(color[c] * 255.0f);
            }
        }
        return rgba;
    });
}

namespace {

// A plain two-colour picture for songs without a thumbnail of their own.
std::shared_ptr<engine::Sprite> Gradient(int which, glm::vec4 top, glm::vec4 bottom) {
    constexpr int side = 64;
    // The colours are captured by value because the painter can run long after this function has
    // returned. The number goes into the sprite's name only, so another colour pair needs another
    // number to have a name of its own.
    return engine::Sprite::Painted("defaultThumb" + std::to_string(which), side, side, [top, bottom] {
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(side * side * 4));
        for (int y = 0; y < side; ++y) {
            // Dividing by 63, not 64, lets the last row reach the bottom colour exactly; row 21 is
            // one third of the way.
            const glm::vec4 color = glm::mix(top, bottom, static_cast<float>(y) / (side - 1));
            for (int x = 0; x < side; ++x)
                for (int c = 0; c < 4; ++c)
                    rgba[static_cast<std::size_t>((y * side + x) * 4 + c)] = static_cast<std::uint8_t>(color[c] * 255.0f);
        }
        return rgba;
    });
}

engine::Text* Line(RectTransform& column, const char* name, Type type, glm::vec4 color, float height) {
    return UiBuilder::Label(*UiBuilder::Item(column, name, {-1.0f, height}, {1.0f, -1.0f}),
                            Theme::Text(type, color, engine::TextAnchor::MiddleLeft));
}

// Makes an image with no sprite yet and no pointer hits, so a tap on it goes to the button it lies
// on.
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
    // The shift and the inset combine into uneven margins. With a gap of 20, left is 230, the
    // shift -45 and the inset 275: 275 - 45 = 230 on the left and 275 + 45 = 320 on the right, the
    // room kept for the controls.
    RectTransform* info =
        UiBuilder::Node(face, "Info", {Anchor::Stretch, {}, {(left - right) / 2.0f, 0.0f}, {(left + right) / 2.0f, 20.0f}});
    UiBuilder::Column(*info, Theme::Stack(Gap::Tight));
    row.nameInfo = Line(*info, "Name", Type::Body, Theme::Color::text, 60.0f);
    row.descriptionInfo = Line(*info, "Description", Type::Caption, Theme::Color::textMuted, 50.0f);
    RectTransform* marks = UiBuilder::Item(*info, "Marks", {-1.0f, 60.0f}, {1.0f, -1.0f});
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
}

// The play button and the favourite mark at the row's right end.
void BuildControls(RectTransform& face, StageUI& row) {
    const float gap = Theme::Space(Gap::Medium);
    engine::Button* play = UiBuilder::IconButton(face, "Play", {Anchor::Right, {150.0f, 150.0f}, {-gap, 0.0f}},
                                                 Theme::RoundButton(Theme::Glyph::play, Theme::Color::accent));
    row.buttonPlay = play;
    // The own-song entry's button takes the play button's place on that row only.
    RectTransform* own = UiBuilder::Node(face, "OwnSong", {Anchor::Right, {150.0f, 150.0f}, {-gap, 0.0f}});
    UiBuilder::Panel(*own, Theme::Plain(Theme::Color::clear));
    // The button sits on an inner node, and that node is what is switched off below, so the holder
    // itself stays active.
    RectTransform* addRect = UiBuilder::Node(*own, "AddSong");
    auto* add = addRect->gameObject().AddComponent<engine::Button>();
    add->targetGraphic = UiBuilder::Panel(*addRect, Theme::Panel(Theme::Color::second, true));
    row.imageLocalSong = UiBuilder::Icon(*UiBuilder::Node(*addRect, "Picture", {Anchor::Top, {64.0f, 64.0f}, {0.0f, -12.0f}}),
                                         Theme::Icon(Theme::Glyph::unlock, Type::Body, Theme::Color::backdrop));
    row.buttonLocalSongPrice = UiBuilder::Label(*UiBuilder::Node(*addRect, "Price", {Anchor::StretchBottom, {0.0f, 60.0f}, {0.0f, 14.0f}}),
                                                Theme::Text(Type::Caption, Theme::Color::backdrop), LocalizedManager::Key("base_Add"));
    row.buttonLocalSong = add;
    row.spriteAddLocalSong = Theme::IconSprite(Theme::Glyph::add, Type::Body);
    row.spriteVideoLocalSong = Theme::IconSprite(Theme::Glyph::video, Type::Body);
    addRect->gameObject().SetActive(false);
    RectTransform* favorite = UiBuilder::Node(face, "Favorite", {Anchor::Right, {80.0f, 80.0f}, {-gap - 150.0f - 30.0f, 0.0f}});
    // Clear but present: the whole 80 by 80 square answers a tap, not just the heart's shape.
    UiBuilder::Panel(*favorite, Theme::Plain(Theme::Color::clear, true));
    auto* toggle = favorite->gameObject().AddComponent<engine::Toggle>();
    RectTransform* heart = UiBuilder::Node(*favorite, "On");
    toggle->graphic = UiBuilder::Icon(*heart, Theme::Icon(Theme::Glyph::favorite, Type::Heading, Theme::Color::accent));
    RectTransform* outline = UiBuilder::Node(*favorite, "Off");
    UiBuilder::Icon(*outline, Theme::Icon(Theme::Glyph::favoriteBorder, Type::Heading, Theme::Color::textFaint));
    // The outline was added after the heart and would be drawn over it; as first sibling it lies
    // beneath, where the heart covers it when on.
    outline->transform().SetAsFirstSibling();
    toggle->SetIsOnWithoutNotify(false);
    row.toogleFavorite = toggle;
    // Shown for the player's own songs, left of the favourite mark.
    row.buttonDelete = UiBuilder::IconButton(face, "Delete", {Anchor::Right, {80.0f, 80.0f}, {-gap - 150.0f - 130.0f, 0.0f}},
                                             Theme::RoundButton(Theme::Glyph::trash, Theme::Color::shade));
    row.buttonDelete->gameObject().SetActive(false);
    // Wide enough for the word in every language.
    RectTransform* badge = UiBuilder::Node(face, "New", {Anchor::TopLeft, {140.0f, 44.0f}, {60.0f, -26.0f}});
    UiBuilder::Panel(*badge, Theme::Panel(Theme::Color::second, false));
    UILocalizedText::Attach(*UiBuilder::Label(*UiBuilder::Node(*badge, "Text"), Theme::Text(Type::Caption, Theme::Color::backdrop)),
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
    // The column lays out the row's root, while the row component gets the face as its content, so
    // moving or fading the face leaves the row's slot in the column unchanged.
    row->content = face;
    // A node as large as the face with the stripe near its left side: mirroring this node moves
    // the stripe to the right and leaves thumbnail, texts and buttons alone.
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
    // Preview button, progress strip and index hang under the thumbnail, so they follow when it is
    // scaled on a beat.
    RectTransform* thumb = RectTransform::Of(&row->thumbImage->gameObject());
    row->buttonPreviewPlay = UiBuilder::IconButton(*thumb, "Preview", {Anchor::TopRight, {64.0f, 64.0f}, {-8.0f, -8.0f}},
                                                   Theme::RoundButton(Theme::Glyph::listen, Theme::Color::shade));
    RectTransform* fill = UiBuilder::Node(*RectTransform::Of(&row->buttonPreviewPlay->gameObject()), "Process",
                                          {Anchor::StretchBottom, {0.0f, 8.0f}, {}, {6.0f, 0.0f}});
    row->buttonPreviewProcess = UiBuilder::Meter(*fill, Theme::Bar(Theme::Color::second));
    row->buttonPreviewProcess->raycastTarget = false;
    RectTransform* number = UiBuilder::Node(*RectTransform::Of(&row->thumbImage->gameObject()), "Index",
                                            {Anchor::BottomLeft, {70.0f, 60.0f}, {35.0f, 30.0f}});
    UiBuilder::Panel(*number, Theme::Plain(Theme::Color::shade));
    row->index = UiBuilder::Label(*UiBuilder::Node(*number, "Text"), Theme::Text(Type::Body, Theme::Color::text));
    BuildInfo(*face, *row);
    BuildControls(*face, *row);
    BuildDeveloperButtons(*face, *row);
    // Has to come after BuildControls, which sets buttonPlay; before that there is no button to
    // take a rect from.
    row->onBeatTransform = {RectTransform::Of(&row->thumbImage->gameObject()),
                            RectTransform::Of(&row->buttonPlay->gameObject())};
    // Filled in order, so the index is the star count: element 0 has none lit and element 3 all
    // three.
    for (int stars = 0; stars <= 3; ++stars) row->starSpites.push_back(SongListScreen::StarStrip(stars));
    return row;
}

struct View {
    const char* name;
    const char* page;
    PopupStage::ViewType type;
    const char* label;
    const char* caption;
};
// The order is a contract. The position here is also the index of the switch, the index of the tab
// page and the number of the ViewType itself: ShowSwitches compares a switch's index with the
// view's value, a swipe's index is looked up here, and BuildPages uses the value of All, which
// sits at 1, as an index. A new view needs the same place in the enum and in this array, and the
// count of 3 raised.
constexpr std::array<View, 3> Views{{
    {"ViewFavorite", "PageFavorite", PopupStage::ViewType::Favorite, "base_Favourites", "base_FavouritesCaption"},
    {"ViewAll", "PageAll", PopupStage::ViewType::All, "base_AllSongs", "base_AllSongsCaption"},
    {"ViewLocal", "PageLocal", PopupStage::ViewType::Local, "base_MySongs", "base_MySongsCaption"},
}};

// One view is on at a time: a tap on the view shown keeps it on.
void ShowSwitches(PopupStage& list) {
    // Makes the switches agree with the list's viewType, passing over empty handles. Setting them
    // without notice matters: this runs inside their own change handler, which would otherwise be
    // called again.
    for (std::size_t at = 0; at < list.switchToggles.size(); ++at)
        if (engine::Toggle* each = list.switchToggles[at].Get())
            each->SetIsOnWithoutNotify(static_cast<int>(at) == static_cast<int>(list.viewType));
}

// The views as a tab strip: one page per view, a line saying what it
// holds, slid to the centre by the switch over it or by a swipe.
UITabs* BuildPages(RectTransform& screen) {
    const float margin = Theme::Space(Gap::Medium);
    RectTransform* view = UiBuilder::Node(screen, "ViewPages", {Anchor::StretchTop, {0.0f, 60.0f}, {0.0f, -328.0f}, {margin, 0.0f}});
    // Off until the fields below are set, so the tab strip does not start half wired; it goes on
    // again just before the return.
    view->gameObject().SetActive(false);
    UiBuilder::Panel(*view, Theme::Plain(Theme::Color::clear, true));
    view->gameObject().AddComponent<engine::Mask>()->showMaskGraphic = false;
    RectTransform* center = UiBuilder::Node(*view, "Center", {Anchor::Centre, {10.0f, 10.0f}, {}});
    // Three pages of 940, 2820 in all. The pivot set next is at the left middle, so the strip's
    // position is that of its left edge.
    RectTransform* strip = UiBuilder::Node(*view, "Strip", {Anchor::Centre, {PageWidth * Views.size(), 60.0f}, {}});
    strip->SetPivot({0.0f, 0.5f});
    engine::StackStyle row = Theme::Stack(Gap::None);
    row.expandAlong = false;
    engine::HorizontalLayoutGroup* layout = UiBuilder::Row(*strip, row);
    auto* area = view->gameObject().AddComponent<engine::ScrollRect>();
    area->content = strip;
    area->vertical = false;
    // The scroll area neither clamps nor springs back; where the strip comes to rest is left to
    // UITabs.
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
        // Added in the order of Views, which lets BuildSwitches join page i to switch i.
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
    RectTransform* row = UiBuilder::Node(screen, "ViewDots", {Anchor::TopRight, {110.0f, 60.0f}, {-margin - 55.0f, -328.0f}});
    row->gameObject().SetActive(false);
    engine::StackStyle style = Theme::Stack(Gap::Tight, Gap::None, engine::TextAnchor::MiddleCenter);
    style.expandAcross = false;
    UiBuilder::Row(*row, style);
    RectTransform* dot = UiBuilder::Item(*row, "Dot", {22.0f, 22.0f}, {0.0f, 0.0f});
    UiBuilder::Panel(*dot, Theme::Panel(Theme::Color::track, true));
    auto* toggle = dot->gameObject().AddComponent<engine::Toggle>();
    toggle->graphic = UiBuilder::Panel(*UiBuilder::Node(*dot, "On"), Theme::Panel(Theme::Color::second, false));
    auto* dots = row->gameObject().AddComponent<UIDotsIndicator>();
    dots->item = &dot->gameObject();
    dots->contentRect = row;
    row->gameObject().SetActive(true);
    return dots;
}

// The view switches over the list: favourites, all songs, own songs; each
// is the head of its page in the tab strip.
void BuildSwitches(RectTransform& screen, PopupStage& list) {
    const float margin = Theme::Space(Gap::Medium);
    RectTransform* bar = UiBuilder::Node(screen, "Views", {Anchor::StretchTop, {0.0f, 110.0f}, {0.0f, -230.0f}, {margin, 0.0f}});
    engine::StackStyle style = Theme::Stack(Gap::Small);
    style.expandAlong = true;
    UiBuilder::Row(*bar, style);
    // The pages come first because the loop below writes each toggle into the tab of the same
    // index.
    UITabs* tabs = BuildPages(screen);
    tabs->dotsIndicator = BuildDots(screen);
    for (std::size_t i = 0; i < Views.size(); ++i) {
        RectTransform* cell = UiBuilder::Item(*bar, Views[i].name, {-1.0f, 110.0f}, {1.0f, -1.0f});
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
            // Runs whether or not the tap was taken, which undoes one that was not. A tap on the
            // view shown arrives with isOn false and is set on again; a tap during a slide skips
            // the switch, and its toggle goes back off. After an accepted tap it turns the former
            // switch off.
            ShowSwitches(list);
        });
        list.switchToggles.emplace_back(toggle);
    }
    // A swipe over the pages changes the view as its switch does.
    UITabs::OnChanged.Add(list, [&list](int index, TabObj*) {
        // OnChanged is shared by the class, not bound to this strip, so an index outside the array
        // is dropped before it is used.
        if (index < 0 || index >= static_cast<int>(Views.size())) return;
        // No ScrollTo here: the change comes from the strip itself, and only the list and the
        // switches have to follow.
        list.Switch(Views[static_cast<std::size_t>(index)].type);
        ShowSwitches(list);
    });
}

// The list area: viewport, centre marker and the content column of rows.
UIScrollSnapVertical* BuildList(RectTransform& screen, StageUI*& rowTemplate) {
    constexpr float top = 360.0f;
    constexpr float bottom = 80.0f;
    // The margins are uneven: a shift of -140 and an inset of 220 give 220 + 140 = 360 above, for
    // the heading and the switches, and 220 - 140 = 80 below.
    RectTransform* area =
        UiBuilder::Node(screen, "Songs", {Anchor::Stretch, {}, {0.0f, (bottom - top) / 2.0f}, {0.0f, (top + bottom) / 2.0f}});
    area->gameObject().SetActive(false);
    // Gives drags something to land on where no row lies, such as the space between rows.
    UiBuilder::Panel(*area, Theme::Plain(Theme::Color::clear, true));
    RectTransform* viewport = UiBuilder::Node(*area, "Viewport");
    RectTransform* center = UiBuilder::Node(*area, "Center", {Anchor::Centre, {10.0f, 10.0f}, {}});
    // Anchored on the viewport's centre: the list's targets are offsets from there.
    RectTransform* content = UiBuilder::Node(*viewport, "Content", {Anchor::Centre, {RowWidth, 0.0f}, {}});
    // With the pivot at the top the content grows downward as rows are added, and its top edge
    // stays where it was.
    content->SetPivot({0.5f, 1.0f});
    auto* column = content->gameObject().AddComponent<engine::VerticalLayoutGroup>();
    column->spacing = RowSpacing;
    // Half the spacing above the first row puts its centre at 15 + 125 = 140, half of the 280 from
    // one row to the next, so the centre of row i is 140 + 280 * i below the top.
    column->padding.top = RowSpacing / 2.0f;
    column->childControlHeight = false;
    column->childForceExpandHeight = false;
    column->childAlignment = engine::TextAnchor::UpperCenter;
    column->childControlWidth = false;
    column->childForceExpandWidth = false;
    // The content starts with height 0 and takes the height of what it holds: three rows alone
    // make 15 + 3 * 250 + 2 * 30 = 825.
    content->gameObject().AddComponent<engine::ContentSizeFitter>()->verticalFit =
        engine::ContentSizeFitter::FitMode::PreferredSize;
    // The model row lives inside the content and is passed back through the reference, since Build
    // needs its parent.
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

}  // namespace

// The list component is added early because the parts below write into its fields and attach
// listeners with it. The call order is fixed too: BuildSwitches reads its viewType, and BuildList
// has to fill rowTemplate before the closing line can find its column.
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
    // The component sits on the screen's root but scales the heading alone, and beats only while
    // the game state is Idle.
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
    engine::Button* daily = UiBuilder::IconButton(*title, "Daily", {Anchor::Left, {110.0f, 110.0f}, {55.0f, 0.0f}},
                                                  Theme::RoundButton(Theme::Glyph::gift, Theme::Color::accent));
    daily->onClick.AddForever([] { PopupDailyLogin::Show(); });
    // The wallet beside the gift, so every price on the list can be held against it.
    UIWallet::Build(*title, {Anchor::Left, {190.0f, 80.0f}, {175.0f, 0.0f}});
    BuildSwitches(*rect, *list);
    StageUI* rowTemplate = nullptr;
    list->scrollView = BuildList(*rect, rowTemplate);
    // Goes into the same column as the rows, found as the model row's parent, so the line scrolls
    // with them.
    RectTransform* soon = UiBuilder::Node(*RectTransform::Of(&rowTemplate->transform().parent()->gameObject()), "ComingSoon",
                                          {Anchor::Top, {RowWidth, 140.0f}, {}});
    UiBuilder::Ask(*soon, {RowWidth, 140.0f}, {0.0f, 0.0f});
    UILocalizedText::Attach(*UiBuilder::Label(*soon, Theme::Text(Type::Body, Theme::Color::textFaint)), "base_MoreSongsSoon");
    list->comingSoon = &soon->gameObject();
    // The numbers 0 to 2 keep the three sprite names apart.
    list->defaultThumbs = {Gradient(0, Theme::Color::accent, Theme::Color::backdrop),
                           Gradient(1, Theme::Color::second, Theme::Color::backdrop),
                           Gradient(2, Theme::Color::star, Theme::Color::backdrop)};
    return list;
}
