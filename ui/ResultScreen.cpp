/*
 * Builds the game-over screen as a tree of rects with components on them and fills the fields of
 * the UIGameOver that will drive it. Build makes the root, adds the screen component and its fade,
 * then has BuildContinue and BuildResult hang one panel each under that root. The small helpers
 * create a node and return the component a caller stores in a field of the screen or of a
 * suggestion card. Star and ring pictures are painted by code, in functions that run at the first
 * drawing.
 */
#include "ui/ResultScreen.h"

#include "menus/UIGameOver.h"
#include "menus/UINewUnlock.h"
#include "menus/UIReward.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Layout.h"
#include "platform/ui/UiBuilder.h"
#include "ui/Theme.h"
#include "ui/UIAnimation.h"
#include "ui/UILocalizedText.h"
#include "ui/UIWallet.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

using engine::Anchor;
using engine::RectTransform;
using engine::UiBuilder;
using Type = Theme::Type;
using Gap = Theme::Gap;

constexpr float PanelWidth = 940.0f;
constexpr float RingSide = 420.0f;
constexpr float CardHeight = 230.0f;
constexpr float ThumbSide = 180.0f;
constexpr int BadgeStar = 40;

// A panel of the screen, shown and hidden on its own, never with the screen.
UIAnimation* SubPanel(RectTransform& rect) {
    UIAnimation* anim = UIAnimation::AddFade(rect.gameObject());
    anim->dontPlayWithParent = true;
    anim->timeAnimationIn = 0.25f;
    anim->timeAnimationOut = 0.15f;
    return anim;
}

engine::Text* Line(RectTransform& column, const char* name, Type type, glm::vec4 color, float height) {
    return UiBuilder::Label(*UiBuilder::Item(column, name, {-1.0f, height}), Theme::Text(type, color));
}

// A line that shows the text of a language key.
engine::Text* KeyLine(RectTransform& column, const char* name, Type type, glm::vec4 color, float height, const char* key) {
    engine::Text* text = Line(column, name, type, color, height);
    UILocalizedText::Attach(*text, key);
    return text;
}

// A ring of the count-down, white, tinted when drawn.
std::shared_ptr<engine::Sprite> Ring(int side, float thickness) {
    // Painted when first drawn, like the badges.
    return engine::Sprite::Painted("resultRing", side, side, [side, thickness] {
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(side * side * 4), 0);
        const float r = side / 2.0f;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const float d = std::hypot(x + 0.5f - r, y + 0.5f - r);
                // Distance to the nearer rim, positive inside the band. With side 256 and
                // thickness 22 the band runs from 106 to 128: at d = 117 the edge is 11 and clamps
                // to opaque, at d = 127.5 it is 0.5 and gives alpha 127, at d = 100 it is -6 and
                // stays transparent. That one-pixel ramp smooths both rims.
                const float edge = std::min(r - d, d - (r - thickness));
                const float a = std::clamp(edge, 0.0f, 1.0f);
                std::uint8_t* p = &rgba[static_cast<std::size_t>((y * side + x) * 4)];
                p[0] = p[1] = p[2] = 255;
                p[3] = static_cast<std::uint8_t>(a * 255.0f);
            }
        return rgba;
    });
}

// Whether a point lies in a five-pointed star of radius 1 about the origin, one tip towards
// positive y. The star's boundary is a radius that depends on the angle, so the point's own radius
// is compared with it.
bool InStar(float x, float y) {
    const float radius = std::hypot(x, y);
    if (radius > 1.0f) return false;
    constexpr float step = 2.0f * std::numbers::pi_v<float> / 5.0f;
    // atan2 takes x first, so the angle counts from the positive y axis. It can be as low as -2.5
    // steps; ten whole steps added keep fmod's result from being negative without shifting the
    // pattern. t is then 1 at a tip and 0 midway between two tips.
    const float t = std::abs(std::fmod(std::atan2(x, y) + step * 10.0f, step) / step - 0.5f) * 2.0f;
    // The limit is 1 at a tip and 0.45 in a notch; halfway between, t = 0.5 gives 0.45 + 0.55 *
    // 0.25 = 0.5875. Squaring t pulls the sides inward, so the tips stay narrow.
    return radius <= 0.45f + 0.55f * t * t;
}

// Three stars in a strip, the first `filled` in the star colour: a card's badge.
std::shared_ptr<engine::Sprite> Badge(int filled) {
    constexpr int width = BadgeStar * 3;
    // Painted when first drawn: a run that never reaches its result never pays.
    return engine::Sprite::Painted("resultBadge" + std::to_string(filled), width, BadgeStar, [filled] {
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width * BadgeStar * 4), 0);
        for (int y = 0; y < BadgeStar; ++y)
            for (int x = 0; x < width; ++x) {
                // Maps a pixel's centre within its own 40-pixel cell to the range -1.1 to 1.1:
                // column 0 gives -1.0725 and column 39 gives 1.0725. The star has radius 1, so the
                // extra 0.1 leaves a margin of nearly two pixels around it.
                const float u = (static_cast<float>(x % BadgeStar) + 0.5f) / BadgeStar * 2.2f - 1.1f;
                const float v = 1.1f - (static_cast<float>(y) + 0.5f) / BadgeStar * 2.2f;
                if (!InStar(u, v)) continue;
                // The whole-number division gives the star's place in the strip, 0 to 2. With
                // filled at 2, columns 0 to 79 take the star colour and 80 to 119 the track
                // colour.
                const glm::vec4 color = x / BadgeStar < filled ? Theme::Color::star : Theme::Color::track;
                std::uint8_t* p = &rgba[static_cast<std::size_t>((y * width + x) * 4)];
                for (int c = 0; c < 4; ++c) p[c] = static_cast<std::uint8_t>(color[c] * 255.0f);
            }
        return rgba;
    });
}

// The ring with the seconds left in it; a tap on it skips a second.
void BuildRing(RectTransform& column, UIGameOver& screen) {
    RectTransform* holder = UiBuilder::Item(column, "CountDown", {-1.0f, RingSide});
    RectTransform* rect = UiBuilder::Node(*holder, "Skip", {Anchor::Centre, {RingSide, RingSide}});
    auto* skip = rect->gameObject().AddComponent<engine::Button>();
    const auto ring = Ring(256, 22.0f);
    skip->targetGraphic = UiBuilder::Panel(*rect, {ring, Theme::Color::track, true});
    engine::Image* fill = UiBuilder::Panel(*UiBuilder::Node(*rect, "Fill"), {ring, Theme::Color::accent, false});
    fill->type = engine::Image::Type::Filled;
    fill->fillMethod = engine::Image::FillMethod::Radial360;
    // From the top, anticlockwise: its end is where the dot turns to.
    fill->fillOrigin = 2;
    fill->fillClockwise = false;
    screen.rebornByCountDownImage = fill;
    RectTransform* pivot = UiBuilder::Node(*rect, "Dot", {Anchor::Centre, {10.0f, 10.0f}});
    // The mark sits 210 - 10 = 200 units above the pivot, so turning the pivot carries it round a
    // circle of that radius. The painted band, 22 of 256 pixels, is about 36 units wide at this
    // size and spans radii 174 to 210, which puts the mark's centre on it.
    RectTransform* dot = UiBuilder::Node(*pivot, "Mark", {Anchor::Centre, {44.0f, 44.0f}, {0.0f, RingSide / 2.0f - 10.0f}});
    UiBuilder::Panel(*dot, {Ring(64, 32.0f), Theme::Color::text, false});
    // The screen gets the pivot, not the mark: rotating the mark itself would turn it on the spot.
    screen.rebornByCountDownImageDotTransform = pivot;
    screen.rebornByCountDownText =
        UiBuilder::Label(*UiBuilder::Node(*rect, "Seconds", {Anchor::Centre, {RingSide, 200.0f}}), Theme::Text(Type::Hero));
    screen.rebornBySkipButton = skip;
}

void BuildContinue(RectTransform& screenRect, UIGameOver& screen) {
    RectTransform* rect = UiBuilder::Node(screenRect, "Continue", {Anchor::Centre, {PanelWidth, 1300.0f}});
    screen.animContinue = SubPanel(*rect);
    // The column stacks its children in the order they are created, so moving a call below moves
    // its line on the screen.
    UiBuilder::Column(*rect, Theme::Stack(Gap::Medium, Gap::Medium));
    KeyLine(*rect, "Title", Type::Title, Theme::Color::text, 110.0f, "base_ContinueAsk");
    BuildRing(*rect, screen);
    screen.rebornByDes = Line(*rect, "Description", Type::Heading, Theme::Color::second, 80.0f);
    screen.rebornByInfo = Line(*rect, "Info", Type::Body, Theme::Color::textMuted, 70.0f);
    screen.rebornByFreeButton =
        UILocalizedText::Attach(UiBuilder::TextButton(*rect, "Continue", Theme::Button(Theme::Color::accent)), "base_ContinueFree");
    screen.nextByAdsButton = UILocalizedText::Attach(UiBuilder::TextButton(*rect, "NextByAds",
                                                                           Theme::Button(Theme::Color::second)), "base_NextSong");
    screen.noThanksButton = UILocalizedText::Attach(UiBuilder::TextButton(*rect, "NoThanks",
                                                                          Theme::Button(Theme::Color::quiet)), "base_NoThanks");
}

// A row of three stars; both rows sit in one place, the run's mode picks one.
std::vector<engine::Handle<engine::Image>> StarRow(RectTransform& parent, const char* name, glm::vec4 color) {
    // Made as a plain node, not a column item, so a second row under the same parent lands on top
    // of the first instead of beside it.
    RectTransform* row = UiBuilder::Node(parent, name);
    engine::StackStyle style = Theme::Stack(Gap::Small, Gap::None, engine::TextAnchor::MiddleCenter);
    style.expandAcross = false;
    UiBuilder::Row(*row, style);
    std::vector<engine::Handle<engine::Image>> stars;
    for (int i = 0; i < 3; ++i) {
        RectTransform* cell = UiBuilder::Item(*row, "Star" + std::to_string(i + 1), {180.0f, 180.0f}, {0.0f, 0.0f});
        stars.emplace_back(UiBuilder::Icon(*cell, Theme::Icon(Theme::Glyph::star, Type::Hero, color)));
    }
    return stars;
}

// One captioned number of the figures row. The caption follows its language key; the text returned
// is the value below it, which gets no content here. Lines of 50 and 110 with no gap take 160 of
// the cell's 170.
engine::Text* Figure(RectTransform& row, const char* name, const char* caption) {
    RectTransform* cell = UiBuilder::Item(row, name, {-1.0f, 170.0f}, {1.0f, -1.0f});
    UiBuilder::Column(*cell, Theme::Stack(Gap::None));
    KeyLine(*cell, "Caption", Type::Caption, Theme::Color::textFaint, 50.0f, caption);
    return Line(*cell, "Value", Type::Title, Theme::Color::text, 110.0f);
}

// Makes one suggestion card and fills a UINewUnlock with its parts; no song is set here. The
// component, the face button and the fade share one object, so switching that object off removes
// the card entirely.
UINewUnlock* BuildCard(RectTransform& column, int which) {
    RectTransform* rect = UiBuilder::Item(column, "Suggestion" + std::to_string(which), {-1.0f, CardHeight});
    UIAnimation* anim = SubPanel(*rect);
    auto* card = rect->gameObject().AddComponent<UINewUnlock>();
    card->anim = anim;
    auto* face = rect->gameObject().AddComponent<engine::Button>();
    face->targetGraphic = UiBuilder::Panel(*rect, Theme::Panel(Theme::Color::panel, true));
    card->button = face;
    const float gap = Theme::Space(Gap::Medium);
    RectTransform* thumb = UiBuilder::Node(*rect, "Thumb", {Anchor::Left, {ThumbSide, ThumbSide}, {gap, 0.0f}});
    card->icon = UiBuilder::Panel(*thumb, Theme::Plain(Theme::Color::text));
    card->buttonPreviewPlay = UiBuilder::IconButton(*thumb, "SuggestionPreview", {Anchor::TopRight, {64.0f, 64.0f}, {-8.0f, -8.0f}},
                                                    Theme::RoundButton(Theme::Glyph::listen, Theme::Color::shade));
    RectTransform* ring = UiBuilder::Node(*RectTransform::Of(&card->buttonPreviewPlay->gameObject()), "Process",
                                          {Anchor::StretchBottom, {0.0f, 8.0f}, {}, {6.0f, 0.0f}});
    card->buttonPreviewProcess = UiBuilder::Meter(*ring, Theme::Bar(Theme::Color::second));
    card->buttonPreviewProcess->raycastTarget = false;
    const float left = ThumbSide + gap * 2.0f;
    constexpr float right = 230.0f;
    // A stretched rect given a shift and an inset per side. The inset (left + right) / 2 and the
    // shift (left - right) / 2 add up to margins of exactly left and right: with a gap of 20, left
    // is 220, the inset 225 and the shift -5, so the margins come to 220 and 230.
    RectTransform* info = UiBuilder::Node(*rect, "Info", {Anchor::Stretch, {}, {(left - right) / 2.0f, 0.0f}, {(left + right) / 2.0f, 16.0f}});
    UiBuilder::Column(*info, Theme::Stack(Gap::Tight));
    card->title = UiBuilder::Label(*UiBuilder::Item(*info, "Name", {-1.0f, 60.0f}),
                                   Theme::Text(Type::Body, Theme::Color::text, engine::TextAnchor::MiddleLeft));
    card->description = UiBuilder::Label(*UiBuilder::Item(*info, "Description", {-1.0f, 50.0f}),
                                         Theme::Text(Type::Caption, Theme::Color::textMuted, engine::TextAnchor::MiddleLeft));
    RectTransform* badges = UiBuilder::Item(*info, "Stars", {-1.0f, BadgeStar * 1.0f});
    engine::StackStyle line = Theme::Stack(Gap::Small, Gap::None, engine::TextAnchor::MiddleLeft);
    line.expandAcross = false;
    UiBuilder::Row(*badges, line);
    const glm::vec2 strip{BadgeStar * 3.0f, static_cast<float>(BadgeStar)};
    card->starImage = UiBuilder::Panel(*UiBuilder::Item(*badges, "Easy", strip, {0.0f, 0.0f}), Theme::Plain(Theme::Color::text));
    card->starImageHard = UiBuilder::Panel(*UiBuilder::Item(*badges, "Hard", strip, {0.0f, 0.0f}), Theme::Plain(Theme::Color::accent));
    RectTransform* play = UiBuilder::Node(*rect, "LetsPlay", {Anchor::Right, {190.0f, 90.0f}, {-gap - 95.0f, 0.0f}});
    UiBuilder::Panel(*play, Theme::Panel(Theme::Color::accent, false));
    UILocalizedText::Attach(*UiBuilder::Label(*UiBuilder::Node(*play, "Text"), Theme::Text(Type::Body)), "base_PlayPill");
    card->letsPlay = &play->gameObject();
    // Takes the same place and size as the play pill, so a card should show one of the two at a
    // time; it starts with the play pill.
    RectTransform* video = UiBuilder::Node(*rect, "WatchAd", {Anchor::Right, {190.0f, 90.0f}, {-gap - 95.0f, 0.0f}});
    UiBuilder::Panel(*video, Theme::Panel(Theme::Color::second, false));
    UiBuilder::Icon(*UiBuilder::Node(*video, "Icon", {Anchor::Centre, {70.0f, 70.0f}}),
                    Theme::Icon(Theme::Glyph::video, Type::Heading, Theme::Color::backdrop));
    card->watchAd = &video->gameObject();
    video->gameObject().SetActive(false);
    // Order matters: the index is the number of filled stars, so element 2 is the badge with two.
    // Four entries cover 0 to 3.
    for (int stars = 0; stars <= 3; ++stars) card->starSpites.push_back(Badge(stars));
    card->defaultIcon = Badge(0);
    return card;
}

void BuildResult(RectTransform& screenRect, UIGameOver& screen) {
    RectTransform* rect = UiBuilder::Node(screenRect, "Result", {Anchor::Centre, {PanelWidth, 1760.0f}});
    screen.animResult = SubPanel(*rect);
    UiBuilder::Column(*rect, Theme::Stack(Gap::Small, Gap::Small));
    RectTransform* stars = UiBuilder::Item(*rect, "StarRows", {-1.0f, 200.0f});
    screen.starImages = StarRow(*stars, "Easy", Theme::Color::star);
    screen.starHardImages = StarRow(*stars, "Hard", Theme::Color::accent);
    screen.score = Line(*rect, "Score", Type::Hero, Theme::Color::text, 190.0f);
    screen.score->text = "0";
    screen.hightScore = Line(*rect, "Record", Type::Heading, Theme::Color::star, 80.0f);
    RectTransform* figures = UiBuilder::Item(*rect, "Figures", {-1.0f, 170.0f});
    engine::StackStyle row = Theme::Stack(Gap::Small);
    row.expandAlong = true;
    UiBuilder::Row(*figures, row);
    screen.accurate = Figure(*figures, "Accuracy", "base_Accuracy");
    screen.combo = Figure(*figures, "Combo", "base_BestCombo");
    screen.rank = Figure(*figures, "Rank", "base_Rank");
    // The wallet after the run, which its prices and rewards are held against.
    RectTransform* wallet = RectTransform::Of(&Figure(*figures, "Wallet", "base_Diamonds")->gameObject());
    wallet->gameObject().AddComponent<UIWallet>()->total = wallet->gameObject().GetComponent<engine::Text>();
    // The interface text takes colour tags only.
    screen.accurateFormat = "{0}%";
    screen.comboFormat = "x{0}";
    KeyLine(*rect, "Suggested", Type::Body, Theme::Color::textMuted, 60.0f, "base_TryTheseNext");
    // Exactly two cards of 230 and the gap between them. A third card needs this height raised as
    // well as the loop below.
    RectTransform* cards = UiBuilder::Item(*rect, "Suggestions", {-1.0f, CardHeight * 2.0f + Theme::Space(Gap::Small)});
    UiBuilder::Column(*cards, Theme::Stack(Gap::Small));
    for (int which = 1; which <= 2; ++which) screen.uiNewUnlocks.emplace_back(BuildCard(*cards, which));
    RectTransform* buttons = UiBuilder::Item(*rect, "Buttons", {-1.0f, 130.0f});
    engine::StackStyle line = Theme::Stack(Gap::Small);
    line.expandAlong = true;
    UiBuilder::Row(*buttons, line);
    screen.backButton = UILocalizedText::Attach(UiBuilder::TextButton(*buttons, "Back", Theme::Button(Theme::Color::quiet)), "base_Songs");
    screen.restartButton = UILocalizedText::Attach(UiBuilder::TextButton(*buttons, "Restart",
                                                                         Theme::Button(Theme::Color::second)), "base_Replay");
    screen.nextButton = UILocalizedText::Attach(UiBuilder::TextButton(*buttons, "Next", Theme::Button(Theme::Color::accent)),
                                                "base_NextSong");
    // Shown only when the run kept a picture of its best moment, which it carries.
    RectTransform* share = UiBuilder::Item(*rect, "ShareRow", {-1.0f, 170.0f});
    RectTransform* box = UiBuilder::Node(*share, "ShareBox", {Anchor::Centre, {440.0f, 150.0f}});
    const UiBuilder::LabelledButton shareButton =
        UiBuilder::TextButton(*box, "Share", Theme::Button(Theme::Color::second));
    UILocalizedText::Attach(*shareButton.label, "base_Share");
    screen.shareButton = shareButton.button;
    RectTransform* picture = UiBuilder::Node(*RectTransform::Of(&shareButton.button->gameObject()), "ShareImage",
                                             {Anchor::Left, {70.0f, 124.0f}, {20.0f, 0.0f}});
    screen.shareImage = UiBuilder::Panel(*picture, Theme::Plain(Theme::Color::text));
}

}  // namespace

// The screen component must exist before the two builders run, as they write into its fields. The
// pointer returned is not an owner: the component belongs to its game object, under root.
UIGameOver* ResultScreen::Build(RectTransform& root) {
    RectTransform* rect = UiBuilder::Node(root, "UIGameOver");
    UiBuilder::Panel(*rect, Theme::Plain(Theme::Color::shade, true));
    // Before its animation, which hides the screen on the first frame: the
    // screen binds its buttons on that frame.
    auto* screen = rect->gameObject().AddComponent<UIGameOver>();
    screen->anim = UIAnimation::AddFade(rect->gameObject());
    RectTransform* reward = UiBuilder::Node(*rect, "Reward", {Anchor::Centre, {10.0f, 10.0f}});
    screen->reward = reward->gameObject().AddComponent<UIReward>();
    BuildContinue(*rect, *screen);
    BuildResult(*rect, *screen);
    return screen;
}
