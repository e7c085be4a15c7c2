/*
 * Builds the whole daily reward popup in code: backdrop, box, texts, seven day cells and the claim
 * buttons. Build creates the PopupDailyLogin component first, then hands it each widget as it is
 * made, so the popup never has to search for its parts. GroupOf turns a row of the Week table into
 * the data a cell keeps, and BuildCell makes the cell's widgets from that data. No click listeners
 * are added here and the cells' texts stay unset: the popup and the cells do both at run time.
 */
#include "menus/daily/DailyScreen.h"

#include "menus/shop/BallUI.h"
#include "menus/daily/DailyLoginUI.h"
#include "menus/daily/PopupDailyLogin.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UiBuilder.h"
#include "ui/Theme.h"
#include "ui/UIAnimation.h"
#include "ui/UILocalizedText.h"
#include "ui/UITimeCountDown.h"

#include <array>
#include <string>

namespace {

using engine::Anchor;
using engine::RectTransform;
using engine::UiBuilder;
using Type = Theme::Type;
using Gap = Theme::Gap;

// Narrow enough for the narrowest phone's canvas; four days side by side
// fill the box inside its padding.
constexpr glm::vec2 BoxSize{920.0f, 1360.0f};
// Four cells take 4 x 184 = 736 of the box's 920, which leaves 184 for the padding on both sides
// and the three gaps between them.
constexpr glm::vec2 CellSize{184.0f, 300.0f};

// The week of rewards, a little richer every day and a ball or a song on
// some days; the names are also the days' preference keys, the
// descriptions language keys of the first reward's amount.
struct Day {
    const char* name;
    const char* description;
    // Room for two rewards; a day with one leaves the second slot at its defaults.
    std::array<RewardData, 2> rewards;
    // How many of the rewards are real. GroupOf trusts this number, so it must not exceed the
    // array's size.
    int count;
};

// The order of the rows is the order of claiming: a row's position becomes the day's index, which
// the popup compares with the last claimed index. Another day needs a larger array here and in the
// return type, and a place in the two lines that Build fills.
const std::array<Day, 7>& Week() {
    static const std::array<Day, 7> week{{
        {"Day 1", "base_AmountDiamonds", {{{"coins", 100, nullptr, RewardType::Coin}}}, 1},
        {"Day 2", "base_AmountDiamonds", {{{"coins", 150, nullptr, RewardType::Coin}}}, 1},
        {"Day 3", "base_NewBall", {{{"ball", 1, nullptr, RewardType::Skin}}}, 1},
        {"Day 4", "base_AmountDiamonds", {{{"coins", 200, nullptr, RewardType::Coin}}}, 1},
        {"Day 5", "base_NewSong", {{{"song", 1, nullptr, RewardType::Stage}}}, 1},
        {"Day 6", "base_AmountDiamonds", {{{"coins", 300, nullptr, RewardType::Coin}}}, 1},
        {"Day 7", "base_AmountAndBall", {{{"coins", 500, nullptr, RewardType::Coin}, {"ball", 1, nullptr, RewardType::Skin}}}, 2},
    }};
    return week;
}

// An icon of the icon font, named after what it shows.
std::shared_ptr<engine::Sprite> Named(char32_t glyph, const char* name) {
    std::shared_ptr<engine::Sprite> icon = Theme::IconSprite(glyph, Type::Title);
    if (icon) icon->name = name;
    return icon;
}

}  // namespace

// Shared by type, not by amount: 100 and 500 coins get the same diamond. A type without a picture
// of its own falls back to the gift.
std::shared_ptr<engine::Sprite> DailyScreen::PictureOf(RewardType type) {
    switch (type) {
    case RewardType::Coin: return Named(Theme::Glyph::diamond, "reward_diamonds");
    case RewardType::Skin: {
        // Which ball is decided by the claim: a plain one stands for it.
        Velora::Data::BallData ball;
        ball.id = "reward_ball";
        return BallUI::Picture(ball);
    }
    case RewardType::Stage: return Named(Theme::Glyph::song, "reward_song");
    default: return Named(Theme::Glyph::gift, "reward_gift");
    }
}

namespace {

// Copies a table row into a group that the cell owns, leaving the constant table untouched. Only
// the first count rewards are taken, so Day 1 gets a list of one and Day 7 a list of two.
RewardGroup GroupOf(const Day& day, int index) {
    RewardGroup group{day.name, day.description, index, {}};
    for (int i = 0; i < day.count; ++i) {
        // A copy, since the thumb below is set per group and the table is const.
        RewardData reward = day.rewards[static_cast<std::size_t>(i)];
        // The box the gift popup opens on it.
        reward.thumb = Theme::IconSprite(Theme::Glyph::gift, Type::Title);
        group.list.push_back(reward);
    }
    return group;
}

// Makes one cell and connects its fields. The index counts from 0 while the object's name counts
// from 1, so index 0 becomes the object Day1; the data's own name is the separate text "Day 1".
DailyLoginUI* BuildCell(RectTransform& line, const Day& day, int index) {
    RectTransform* rect = UiBuilder::Item(line, "Day" + std::to_string(index + 1), CellSize, {0.0f, 0.0f});
    auto* cell = rect->gameObject().AddComponent<DailyLoginUI>();
    auto* button = rect->gameObject().AddComponent<engine::Button>();
    // The panel serves as the button's graphic as well as the cell's background.
    button->targetGraphic = UiBuilder::Panel(*rect, Theme::Panel(Theme::Color::second, true));
    cell->button = button;
    cell->title = UiBuilder::Label(*UiBuilder::Node(*rect, "Title", {Anchor::StretchTop, {0.0f, 70.0f}, {0.0f, -10.0f}}),
                                   Theme::Text(Type::Body, Theme::Color::textOnLight));
    // Must come before the pictures: their number, size and kind are all read from this list.
    cell->data = GroupOf(day, index);
    // One picture per reward, side by side.
    RectTransform* pictures = UiBuilder::Node(*rect, "Pictures", {Anchor::Centre, {CellSize.x, 120.0f}, {0.0f, 5.0f}});
    engine::StackStyle row = Theme::Stack(Gap::Tight, Gap::None, engine::TextAnchor::MiddleCenter);
    row.expandAcross = false;
    UiBuilder::Row(*pictures, row);
    // Two pictures of 88 take 176 of the cell's 184 and leave 8 for the gap; a single one fills
    // the row's full height of 120.
    const float side = cell->data.list.size() > 1 ? 88.0f : 120.0f;
    for (std::size_t i = 0; i < cell->data.list.size(); ++i) {
        RectTransform* slot = UiBuilder::Item(*pictures, "Picture" + std::to_string(i + 1), {side, side}, {0.0f, 0.0f});
        // The picture and its thumb are added in step, because the cell pairs them by position
        // when it puts a day's own sprite back after a claimed one.
        cell->pictures.push_back(DailyScreen::PictureOf(cell->data.list[i].type));
        cell->thumbs.emplace_back(UiBuilder::Icon(*slot, {cell->pictures.back(), Theme::Color::text}));
    }
    cell->rewardValue = UiBuilder::Label(*UiBuilder::Node(*rect, "Value", {Anchor::StretchBottom, {0.0f, 70.0f}, {0.0f, 10.0f}, {6.0f, 0.0f}}),
                                         Theme::Text(Type::Caption, Theme::Color::textOnLight));
    RectTransform* dot = UiBuilder::Node(*rect, "Dot", {Anchor::TopRight, {36.0f, 36.0f}, {-6.0f, -6.0f}});
    UiBuilder::Icon(*dot, Theme::Icon(Theme::Glyph::info, Type::Body, Theme::Color::accent));
    cell->noti = &dot->gameObject();
    // Kept beside the pictures rather than among them, so the originals survive when the cell
    // shows the check.
    cell->spriteIsClaimed = Theme::IconSprite(Theme::Glyph::check, Type::Title);
    return cell;
}

// One row of day cells, as tall as a cell. Expansion across the row is turned off here, as in the
// picture row inside each cell.
RectTransform* DayLine(RectTransform& column, const char* name) {
    RectTransform* line = UiBuilder::Item(column, name, {engine::FromContent, CellSize.y}, {1.0f, 0.0f});
    engine::StackStyle style = Theme::Stack(Gap::Small, Gap::None, engine::TextAnchor::MiddleCenter);
    style.expandAcross = false;
    UiBuilder::Row(*line, style);
    return line;
}

// Puts the x2 and the plain claim button side by side and hands them to the popup, which decides
// when each is visible. Both heights are set to 150 to match the row.
void BuildClaimButtons(RectTransform& column, PopupDailyLogin& popup) {
    RectTransform* buttons = UiBuilder::Item(column, "Buttons", {engine::FromContent, 150.0f}, {1.0f, 0.0f});
    engine::StackStyle row = Theme::Stack(Gap::Medium);
    row.expandAlong = true;
    UiBuilder::Row(*buttons, row);
    engine::ButtonStyle x2Style = Theme::Button(Theme::Color::accent);
    x2Style.height = 150.0f;
    const UiBuilder::LabelledButton x2 = UiBuilder::TextButton(*buttons, "ClaimX2", x2Style);
    RectTransform* x2Rect = RectTransform::Of(&x2.button->gameObject());
    // Moves the label to the upper part of the button, so that the caption below has room along
    // the bottom edge.
    UiBuilder::Put(*RectTransform::Of(&x2.label->gameObject()), {Anchor::StretchTop, {0.0f, 90.0f}, {0.0f, -10.0f}});
    popup.claimX2Button = x2.button;
    // Gets no language key, unlike the caption: the popup writes this text itself, because it
    // contains the claim's factor.
    popup.claimX2ButtonTitle = x2.label;
    RectTransform* sub = UiBuilder::Node(*x2Rect, "Sub", {Anchor::StretchBottom, {0.0f, 50.0f}, {0.0f, 10.0f}});
    popup.claimX2ButtonSub =
        UILocalizedText::Attach(*UiBuilder::Label(*sub, Theme::Text(Type::Caption, Theme::Color::textMuted)), "base_NoVideoNeeded");
    RectTransform* icon = UiBuilder::Node(*x2Rect, "Video", {Anchor::Left, {60.0f, 60.0f}, {40.0f, 0.0f}});
    UiBuilder::Icon(*icon, Theme::Icon(Theme::Glyph::video, Type::Body));
    // Handed over as an object so that the popup can switch the whole icon off.
    popup.claimX2ButtonIcon = &icon->gameObject();
    engine::ButtonStyle plainStyle = Theme::Button(Theme::Color::quiet);
    plainStyle.height = 150.0f;
    popup.claimButton = UILocalizedText::Attach(UiBuilder::TextButton(*buttons, "Claim", plainStyle), "base_Claim");
}

}  // namespace

// The column's items are 110 + 70 + 60 + 300 + 300 + 70 + 150 = 1060 high, so 300 of the box's
// 1360 remain for its padding and the six gaps. A new line in the column has to fit into that.
PopupDailyLogin* DailyScreen::Build(RectTransform& root) {
    RectTransform* rect = UiBuilder::Node(root, "PopupDailyLogin");
    UiBuilder::Panel(*rect, Theme::Plain(Theme::Color::dim, true));
    auto* anim = UIAnimation::AddPopupFade(rect->gameObject(), 0.2f, 0.2f);
    auto* popup = rect->gameObject().AddComponent<PopupDailyLogin>();
    // The popup refuses to show without its animation, so this link is essential.
    popup->anim = anim;

    RectTransform* box = UiBuilder::Node(*rect, "Box", {Anchor::Centre, BoxSize});
    UiBuilder::Panel(*box, Theme::Panel());
    RectTransform* content = UiBuilder::Node(*box, "Content");
    UiBuilder::Column(*content, Theme::Stack(Gap::Medium, Gap::Large));
    UILocalizedText::Attach(*UiBuilder::Label(*UiBuilder::Item(*content, "Title", {engine::FromContent, 110.0f}, {1.0f, 0.0f}),
                     Theme::Text(Type::Heading, Theme::Color::accent)), "base_DailyReward");
    popup->status = UiBuilder::Label(*UiBuilder::Item(*content, "Status", {engine::FromContent, 70.0f}, {1.0f, 0.0f}),
                                     Theme::Text(Type::Body, Theme::Color::textMuted));
    // The starting text only; the popup overwrites it whenever the selection changes.
    UILocalizedText::Attach(*popup->status, PopupDailyLogin::ComebackKey);
    RectTransform* next = UiBuilder::Item(*content, "NextReward", {engine::FromContent, 60.0f}, {1.0f, 0.0f});
    auto* countDown = next->gameObject().AddComponent<UITimeCountDown>();
    // On a child: the count-down hides its label while no day waits, and keeps running.
    countDown->countDownStatus = UiBuilder::Label(*UiBuilder::Node(*next, "Time"), Theme::Text(Type::Body, Theme::Color::second));
    popup->nextClaim = countDown;
    RectTransform* first = DayLine(*content, "Days1");
    RectTransform* second = DayLine(*content, "Days2");
    const auto& week = Week();
    // Indices 0 to 3 go to the first line and 4 to 6 to the second. The popup's list keeps the
    // same order, with each cell's index equal to its place.
    for (std::size_t i = 0; i < week.size(); ++i)
        popup->list.emplace_back(BuildCell(i < 4 ? *first : *second, week[i], static_cast<int>(i)));
    RectTransform* notice = UiBuilder::Item(*content, "Notice", {engine::FromContent, 70.0f}, {1.0f, 0.0f});
    UILocalizedText::Attach(*UiBuilder::Label(*notice, Theme::Text(Type::Body, Theme::Color::star)), "base_GiftWaiting");
    popup->notices.emplace_back(&notice->gameObject());
    BuildClaimButtons(*content, *popup);
    const float gap = Theme::Space(Gap::Small);
    // Placed on the box and not in the content column, so it sits in the corner without taking a
    // line.
    popup->closeButton = UiBuilder::IconButton(*box, "DailyClose", {Anchor::TopRight, {100.0f, 100.0f}, {-gap, -gap}},
                                               Theme::RoundButton(Theme::Glyph::close, Theme::Color::quiet));
    return popup;
}
