/*
 * Builds the shop's widget tree in code and hands the parts to PopupBall and BallUI through their
 * public fields. The root is made inactive, the header and the grid are filled in beneath it, the
 * main screen's button is wired, and only then is the root switched on. One cell is built as the
 * template and given to the shop together with the rect that holds it. The song list must already
 * exist, because the button that opens the shop belongs to it.
 */
#include "menus/shop/ShopScreen.h"

#include "menus/shop/BallUI.h"
#include "menus/shop/PopupBall.h"
#include "menus/songs/PopupStage.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/UiBuilder.h"
#include "ui/Theme.h"
#include "ui/UIAnimation.h"
#include "ui/UILocalizedText.h"

#include <string>

using engine::Anchor;
using engine::RectTransform;
using engine::UiBuilder;
using Gap = Theme::Gap;
using Type = Theme::Type;

namespace {

// Four columns, as in PopupBall::Columns, take 4 x 250 = 1000 units of width before any spacing.
constexpr float CellWidth = 250.0f;
constexpr float CellHeight = 280.0f;
// The top of the screen stays open: the ball turns there.
constexpr float GridTop = 700.0f;
// The title keeps clear of the way back on the left and the wallet on the right.
constexpr float TitleInset = 340.0f;

// Coins and stars share one colour, purchases and videos another, and the faint text colour marks
// a price that cannot be met.
ItemUnlockTypeColor Colors() {
    ItemUnlockTypeColor colors;
    colors.coinColor = Theme::Color::star;
    colors.iapColor = Theme::Color::second;
    colors.starColor = Theme::Color::star;
    colors.videoColor = Theme::Color::second;
    colors.notEnoughtColor = Theme::Color::textFaint;
    return colors;
}

// One action under the picture, in a slot of its own: the cell shows at
// most one of them, in the same place.
engine::UiBuilder::LabelledButton Action(RectTransform& face, const char* name, glm::vec4 color, const char* text) {
    // The slot carries the place and size, and the button is put into it with the default
    // placement. Every action therefore lands on the same spot, and the cell can swap one for
    // another without moving anything.
    RectTransform* slot = UiBuilder::Node(face, std::string(name) + "Slot", {Anchor::StretchBottom, {0.0f, 60.0f}, {0.0f, 12.0f}, {14.0f, 0.0f}});
    auto made = UiBuilder::TextButton(*slot, name, Theme::Button(color), text);
    UiBuilder::Put(*RectTransform::Of(&made.button->gameObject()), {});
    made.label->fontSize = Theme::Size(Type::Caption);
    return made;
}

// The picture, index, lock, name and terms, and the cell's buttons.
void BuildFace(RectTransform& face, BallUI& cell) {
    const float gap = Theme::Space(Gap::Small);
    auto* picture = UiBuilder::Node(face, "Picture", {Anchor::Top, {124.0f, 124.0f}, {0.0f, -Theme::Space(Gap::Tight)}});
    cell.imageMain = picture->gameObject().AddComponent<engine::Image>();
    // Taps on the picture pass through to the face's own button, which previews the ball.
    cell.imageMain->raycastTarget = false;
    RectTransform* lock = UiBuilder::Node(face, "Lock", {Anchor::TopRight, {56.0f, 56.0f}, {-gap, -gap}});
    UiBuilder::Icon(*lock, Theme::Icon(Theme::Glyph::lock, Type::Body, Theme::Color::textMuted));
    cell.lockObject = &lock->gameObject();
    cell.index = UiBuilder::Label(*UiBuilder::Node(face, "Index", {Anchor::TopLeft, {44.0f, 40.0f}, {30.0f, -28.0f}}),
                                  Theme::Text(Type::Caption, Theme::Color::textFaint));
    // The bottom strips are stacked by hand: the slot takes 12 + 60 = 72, the price starts at 80
    // and is 32 high, and the name starts at 80 + 32 = 112. Change one height and the offsets
    // above it must follow.
    cell.nameInfo = UiBuilder::Label(*UiBuilder::Node(face, "Name", {Anchor::StretchBottom, {0.0f, 40.0f}, {0.0f, 112.0f}, {8.0f, 0.0f}}),
                                     Theme::Text(Type::Caption, Theme::Color::text));
    cell.priceInfo = UiBuilder::Label(*UiBuilder::Node(face, "Price", {Anchor::StretchBottom, {0.0f, 32.0f}, {0.0f, 80.0f}, {8.0f, 0.0f}}),
                                      Theme::Text(Type::Caption, Theme::Color::textMuted));
    cell.priceInfo->fontSize = 22;
    auto buy = Action(face, "Buy", Theme::Color::star, "");
    cell.buttonUnlockCoin = buy.button;
    cell.buttonUnlockCoinPrice = buy.label;
    cell.buttonUnlockCoinPrice->color = Theme::Color::textOnLight;
    auto watch = Action(face, "Watch", Theme::Color::second, "");
    cell.buttonUnlockAds = watch.button;
    cell.buttonUnlockAdsPrice = watch.label;
    cell.buttonUnlockAdsPrice->color = Theme::Color::textOnLight;
    // Attach is given the whole button here and its result goes straight into the field; for the
    // in-use button below it gets only the label.
    cell.buttonSelect = UILocalizedText::Attach(Action(face, "Select", Theme::Color::accent, ""), "base_Select");
    auto inUse = Action(face, "InUse", Theme::Color::quiet, "");
    UILocalizedText::Attach(*inUse.label, "base_InUse");
    // This one is a button in looks only: it shows the state in the same slot as the real actions
    // and takes no press.
    inUse.button->interactable = false;
    cell.buttonSelected = inUse.button;
    // On the ball itself, clear of the lock, the index and the name.
    cell.buttonPlay = UiBuilder::IconButton(face, "PlayWith", {Anchor::Top, {64.0f, 64.0f}, {0.0f, -42.0f}},
                                            Theme::RoundButton(Theme::Glyph::play, Theme::Color::accent));
    RectTransform* badge = UiBuilder::Node(face, "New", {Anchor::TopLeft, {72.0f, 36.0f}, {8.0f, -74.0f}});
    UiBuilder::Panel(*badge, Theme::Panel(Theme::Color::second, false));
    UILocalizedText::Attach(*UiBuilder::Label(*UiBuilder::Node(*badge, "Text"), Theme::Text(Type::Caption,
                                                                                            Theme::Color::textOnLight)), "base_New");
    // The cell gets the badge's outer object, so one switch hides both the panel and its text.
    cell.noticeObj = &badge->gameObject();
}

// The outer rect holds the cell's place in the grid, with its pivot on the top edge, while the
// inset face carries the group, the button and the look. Call it under an inactive parent: BallUI
// is added first and its fields are set afterwards.
BallUI* BuildCell(RectTransform& content) {
    RectTransform* rect = UiBuilder::Node(content, "BallCell", {Anchor::Top, {CellWidth, CellHeight}, {}});
    rect->SetPivot({0.5f, 1.0f});
    auto* cell = rect->gameObject().AddComponent<BallUI>();
    RectTransform* face = UiBuilder::Node(*rect, "Face", {Anchor::Stretch, {}, {}, {8.0f, 8.0f}});
    face->gameObject().AddComponent<engine::CanvasGroup>();
    auto* main = face->gameObject().AddComponent<engine::Button>();
    main->targetGraphic = UiBuilder::Panel(*face, Theme::Panel(Theme::Color::panel, true));
    cell->button = main;
    cell->face = face;
    cell->colorType = Colors();
    BuildFace(*face, *cell);
    return cell;
}

// The way back, the title, the wallet and the coins for a video.
void BuildHeader(RectTransform& screen, PopupBall& shop) {
    const float margin = Theme::Space(Gap::Medium);
    shop.backButton = UiBuilder::IconButton(screen, "ShopBack", {Anchor::TopLeft, {130.0f, 130.0f}, {margin + 65.0f, -160.0f}},
                                            Theme::RoundButton(Theme::Glyph::back, Theme::Color::quiet));
    RectTransform* title = UiBuilder::Node(screen, "Title", {Anchor::StretchTop, {0.0f, 120.0f}, {0.0f, -160.0f}, {TitleInset, 0.0f}});
    UILocalizedText::Attach(*UiBuilder::Label(*title, Theme::Text(Type::Title, Theme::Color::text)), "base_Balls");
    RectTransform* wallet = UiBuilder::Node(screen, "Wallet", {Anchor::TopRight, {260.0f, 90.0f}, {-margin, -120.0f}});
    UiBuilder::Panel(*wallet, Theme::Panel(Theme::Color::shade, false));
    UiBuilder::Icon(*UiBuilder::Node(*wallet, "Icon", {Anchor::Left, {60.0f, 60.0f}, {45.0f, 0.0f}}),
                    Theme::Icon(Theme::Glyph::diamond, Type::Body, Theme::Color::star));
    // An inset of 40 on both sides and a shift of 30 to the right leave 40 + 30 = 70 free on the
    // left for the diamond and 10 on the right.
    shop.walletText = UiBuilder::Label(*UiBuilder::Node(*wallet, "Total", {Anchor::Stretch, {}, {30.0f, 0.0f}, {40.0f, 0.0f}}),
                                       Theme::Text(Type::Body, Theme::Color::star));
    auto video = UiBuilder::TextButton(screen, "get_coin", Theme::Button(Theme::Color::second), "");
    // The same width as the wallet and 105 lower; with a height of 90 that leaves a gap of 15
    // between the two.
    UiBuilder::Put(*RectTransform::Of(&video.button->gameObject()), {Anchor::TopRight, {260.0f, 90.0f}, {-margin, -225.0f}});
    video.label->color = Theme::Color::textOnLight;
    UiBuilder::Icon(*UiBuilder::Node(*RectTransform::Of(&video.button->gameObject()), "Video", {Anchor::Left, {56.0f, 56.0f}, {44.0f, 0.0f}}),
                    Theme::Icon(Theme::Glyph::video, Type::Body, Theme::Color::textOnLight));
    shop.coinGetWatchAVideoButton = video.button;
    shop.coinGetWatchAVideoStatus = video.label;
}

// The grid's panel under the open top, scrolled when the catalogue outgrows it.
BallUI* BuildGrid(RectTransform& screen, PopupBall& shop) {
    // An inset of 350 at top and bottom, moved down by 350, puts the top edge 700 below the
    // screen's top and the bottom edge on the screen's bottom.
    RectTransform* area = UiBuilder::Node(screen, "Grid", {Anchor::Stretch, {}, {0.0f, -GridTop / 2.0f}, {0.0f, GridTop / 2.0f}});
    area->gameObject().SetActive(false);
    UiBuilder::Panel(*area, Theme::Panel(Theme::Color::panel, true));
    RectTransform* viewport = UiBuilder::Node(*area, "Viewport", {Anchor::Stretch, {}, {}, {0.0f, Theme::Space(Gap::Medium)}});
    // Cells scrolled out of the panel are not drawn over the ball above it.
    UiBuilder::Panel(*viewport, Theme::Plain(Theme::Color::clear));
    // The mask takes its shape from the clear panel, so the viewport needs that panel although
    // nothing of it is seen.
    viewport->gameObject().AddComponent<engine::Mask>()->showMaskGraphic = false;
    RectTransform* content = UiBuilder::Node(*viewport, "Content", {Anchor::StretchTop, {0.0f, CellHeight}, {}});
    // With the pivot on the top edge, a taller content grows downwards and the first row stays
    // where it is.
    content->SetPivot({0.5f, 1.0f});
    BallUI* cellTemplate = BuildCell(*content);
    auto* scroll = area->gameObject().AddComponent<engine::ScrollRect>();
    scroll->content = content;
    scroll->viewport = viewport;
    scroll->horizontal = false;
    scroll->movementType = engine::ScrollRect::MovementType::Clamped;
    shop.item = &cellTemplate->gameObject();
    shop.contentRect = content;
    // Nothing wakes up yet, since the root above is still inactive at this point.
    area->gameObject().SetActive(true);
    return cellTemplate;
}

// The main screen's button opens the shop; its dot points at a suggestion.
void WireShopButton(PopupBall& shop) {
    // The instance is set when the song list is created. Without the list or its button the shop
    // is still built, but it has no opener here and no dot.
    PopupStage* list = PopupStage::instance();
    engine::Button* open = list ? list->shopButton.Get() : nullptr;
    if (open == nullptr) {
        engine::Log::Warning("ShopScreen", "No shop button on the main screen: the shop cannot be opened");
        return;
    }
    open->onClick.Add(shop, [&shop] { shop.Show(); });
    // The dot stays part of the song list; the shop only holds a handle to it among its own
    // notices.
    if (list->shopNotice) shop.notices.emplace_back(list->shopNotice.Get());
}

}  // namespace

PopupBall* ShopScreen::Build(RectTransform& root) {
    RectTransform* rect = UiBuilder::Node(root, "PopupBall");
    // Created once wired: the list takes its template when it is created.
    rect->gameObject().SetActive(false);
    UIAnimation* anim = UIAnimation::AddFade(rect->gameObject());
    anim->timeAnimationIn = 0.25f;
    anim->timeAnimationOut = 0.2f;
    auto* shop = rect->gameObject().AddComponent<PopupBall>();
    shop->anim = anim;
    BuildHeader(*rect, *shop);
    BuildGrid(*rect, *shop);
    WireShopButton(*shop);
    // The last step on purpose: creation runs now and finds the animation, the header fields, the
    // template and the content rect in place.
    rect->gameObject().SetActive(true);
    return shop;
}
