#include "menus/result/ResultScreen.h"

#include "menus/result/UIGameOver.h"
#include "menus/result/UINewUnlock.h"
#include "menus/result/UIReward.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Layout.h"
#include "platform/ui/UiBuilder.h"
#include "ui/Theme.h"
#include "ui/ThemeArt.h"
#include "ui/UIAnimation.h"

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
constexpr float CardHeight = 200.0f;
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

engine::Text* Line(RectTransform& column, const char* name, Type type, glm::vec4 color, float height,
                   const std::string& text = {}) {
    return UiBuilder::Label(*UiBuilder::Item(column, name, {engine::FromContent, height}), Theme::Text(type, color), text);
}

// The ring with the seconds left in it; a tap on it skips a second.
void BuildRing(RectTransform& column, UIGameOver& screen) {
    RectTransform* holder = UiBuilder::Item(column, "CountDown", {engine::FromContent, RingSide});
    RectTransform* rect = UiBuilder::Node(*holder, "Skip", {Anchor::Centre, {RingSide, RingSide}});
    auto* skip = rect->gameObject().AddComponent<engine::Button>();
    const auto ring = ThemeArt::Ring(256, 22.0f);
    skip->targetGraphic = UiBuilder::Panel(*rect, {ring, Theme::Color::track, true});
    engine::Image* fill = UiBuilder::Panel(*UiBuilder::Node(*rect, "Fill"), {ring, Theme::Color::accent, false});
    fill->type = engine::Image::Type::Filled;
    fill->fillMethod = engine::Image::FillMethod::Radial360;
    // From the top, anticlockwise: its end is where the dot turns to.
    fill->fillOrigin = 2;
    fill->fillClockwise = false;
    screen.rebornByCountDownImage = fill;
    RectTransform* pivot = UiBuilder::Node(*rect, "Dot", {Anchor::Centre, {10.0f, 10.0f}});
    RectTransform* dot = UiBuilder::Node(*pivot, "Mark", {Anchor::Centre, {44.0f, 44.0f}, {0.0f, RingSide / 2.0f - 10.0f}});
    UiBuilder::Panel(*dot, {ThemeArt::Ring(64, 32.0f), Theme::Color::text, false});
    screen.rebornByCountDownImageDotTransform = pivot;
    screen.rebornByCountDownText =
        UiBuilder::Label(*UiBuilder::Node(*rect, "Seconds", {Anchor::Centre, {RingSide, 200.0f}}), Theme::Text(Type::Hero), "FAILED");
    // One word on one line inside the ring: too long for it, it is drawn smaller.
    screen.rebornByCountDownText->wrap = false;
    screen.rebornBySkipButton = skip;
}

void BuildContinue(RectTransform& screenRect, UIGameOver& screen) {
    RectTransform* rect = UiBuilder::Node(screenRect, "Continue", {Anchor::Centre, {PanelWidth, 1300.0f}});
    screen.animContinue = SubPanel(*rect);
    UiBuilder::Column(*rect, Theme::Stack(Gap::Medium, Gap::Medium));
    Line(*rect, "Title", Type::Title, Theme::Color::text, 110.0f, "Continue?");
    BuildRing(*rect, screen);
    screen.rebornByDes = Line(*rect, "Description", Type::Heading, Theme::Color::second, 80.0f);
    screen.rebornByInfo = Line(*rect, "Info", Type::Body, Theme::Color::textMuted, 70.0f);
    screen.rebornByFreeButton =
        UiBuilder::TextButton(*rect, "Continue", Theme::Button(Theme::Color::accent), "Continue for free").button;
    screen.nextByAdsButton = UiBuilder::TextButton(*rect, "NextByAds", Theme::Button(Theme::Color::second), "Next song").button;
    screen.noThanksButton = UiBuilder::TextButton(*rect, "NoThanks", Theme::Button(Theme::Color::quiet), "No, thanks").button;
}

// A row of three stars; both rows sit in one place, the run's mode picks one.
std::vector<engine::Handle<engine::Image>> StarRow(RectTransform& parent, const char* name, glm::vec4 color) {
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

engine::Text* Figure(RectTransform& row, const char* name, const char* caption) {
    RectTransform* cell = UiBuilder::Item(row, name, {engine::FromContent, 170.0f}, {1.0f, engine::FromContent});
    UiBuilder::Column(*cell, Theme::Stack(Gap::None));
    Line(*cell, "Caption", Type::Caption, Theme::Color::textFaint, 50.0f, caption);
    return Line(*cell, "Value", Type::Title, Theme::Color::text, 110.0f);
}

UINewUnlock* BuildCard(RectTransform& column, int which) {
    RectTransform* rect = UiBuilder::Item(column, "Suggestion" + std::to_string(which), {engine::FromContent, CardHeight});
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
    // Clear of the pill at the right end.
    constexpr float pillWidth = 190.0f;
    const float right = pillWidth + gap * 2.0f;
    RectTransform* info = UiBuilder::Node(*rect, "Info", {Anchor::Stretch, {}, {(left - right) / 2.0f, 0.0f}, {(left + right) / 2.0f, 16.0f}});
    UiBuilder::Column(*info, Theme::Stack(Gap::Tight));
    card->title = UiBuilder::Label(*UiBuilder::Item(*info, "Name", {engine::FromContent, 60.0f}),
                                   Theme::Text(Type::Body, Theme::Color::text, engine::TextAnchor::MiddleLeft));
    card->description = UiBuilder::Label(*UiBuilder::Item(*info, "Description", {engine::FromContent, 50.0f}),
                                         Theme::Text(Type::Caption, Theme::Color::textMuted, engine::TextAnchor::MiddleLeft));
    RectTransform* badges = UiBuilder::Item(*info, "Stars", {engine::FromContent, BadgeStar * 1.0f});
    engine::StackStyle line = Theme::Stack(Gap::Small, Gap::None, engine::TextAnchor::MiddleLeft);
    line.expandAcross = false;
    UiBuilder::Row(*badges, line);
    const glm::vec2 strip{BadgeStar * 3.0f, static_cast<float>(BadgeStar)};
    card->starImage = UiBuilder::Panel(*UiBuilder::Item(*badges, "Easy", strip, {0.0f, 0.0f}), Theme::Plain(Theme::Color::text));
    card->starImageHard = UiBuilder::Panel(*UiBuilder::Item(*badges, "Hard", strip, {0.0f, 0.0f}), Theme::Plain(Theme::Color::accent));
    RectTransform* play = UiBuilder::Node(*rect, "LetsPlay", {Anchor::Right, {pillWidth, 90.0f}, {-gap, 0.0f}});
    UiBuilder::Panel(*play, Theme::Panel(Theme::Color::accent, false));
    UiBuilder::Label(*UiBuilder::Node(*play, "Text"), Theme::Text(Type::Body), "PLAY");
    card->letsPlay = &play->gameObject();
    RectTransform* video = UiBuilder::Node(*rect, "WatchAd", {Anchor::Right, {pillWidth, 90.0f}, {-gap, 0.0f}});
    UiBuilder::Panel(*video, Theme::Panel(Theme::Color::second, false));
    UiBuilder::Icon(*UiBuilder::Node(*video, "Icon", {Anchor::Centre, {70.0f, 70.0f}}),
                    Theme::Icon(Theme::Glyph::video, Type::Heading, Theme::Color::textOnLight));
    card->watchAd = &video->gameObject();
    video->gameObject().SetActive(false);
    for (int stars = 0; stars <= 3; ++stars) card->starSpites.push_back(ThemeArt::StarStrip(stars, BadgeStar));
    card->defaultIcon = ThemeArt::StarStrip(0, BadgeStar);
    return card;
}

void BuildResult(RectTransform& screenRect, UIGameOver& screen) {
    RectTransform* rect = UiBuilder::Node(screenRect, "Result", {Anchor::Centre, {PanelWidth, 1580.0f}});
    screen.animResult = SubPanel(*rect);
    UiBuilder::Column(*rect, Theme::Stack(Gap::Small, Gap::Small));
    RectTransform* stars = UiBuilder::Item(*rect, "StarRows", {engine::FromContent, 160.0f});
    screen.starImages = StarRow(*stars, "Easy", Theme::Color::star);
    screen.starHardImages = StarRow(*stars, "Hard", Theme::Color::accent);
    screen.score = Line(*rect, "Score", Type::Hero, Theme::Color::text, 180.0f, "0");
    screen.hightScore = Line(*rect, "Record", Type::Heading, Theme::Color::star, 80.0f);
    RectTransform* figures = UiBuilder::Item(*rect, "Figures", {engine::FromContent, 150.0f});
    engine::StackStyle row = Theme::Stack(Gap::Small);
    row.expandAlong = true;
    UiBuilder::Row(*figures, row);
    screen.accurate = Figure(*figures, "Accuracy", "Accuracy");
    screen.combo = Figure(*figures, "Combo", "Best combo");
    screen.rank = Figure(*figures, "Rank", "Rank");
    // The interface text takes colour tags only.
    screen.accurateFormat = "{0}%";
    screen.comboFormat = "x{0}";
    Line(*rect, "Suggested", Type::Body, Theme::Color::textMuted, 60.0f, "Try these next");
    RectTransform* cards = UiBuilder::Item(*rect, "Suggestions", {engine::FromContent, CardHeight * 2.0f + Theme::Space(Gap::Small)});
    UiBuilder::Column(*cards, Theme::Stack(Gap::Small));
    for (int which = 1; which <= 2; ++which) screen.uiNewUnlocks.emplace_back(BuildCard(*cards, which));
    RectTransform* buttons = UiBuilder::Item(*rect, "Buttons", {engine::FromContent, 130.0f});
    engine::StackStyle line = Theme::Stack(Gap::Small);
    line.expandAlong = true;
    UiBuilder::Row(*buttons, line);
    screen.backButton = UiBuilder::TextButton(*buttons, "Back", Theme::Button(Theme::Color::quiet), "Songs").button;
    screen.restartButton = UiBuilder::TextButton(*buttons, "Restart", Theme::Button(Theme::Color::second), "Replay").button;
    screen.nextButton = UiBuilder::TextButton(*buttons, "Next", Theme::Button(Theme::Color::accent), "Next song").button;
    // Shown only when the run kept a picture of its best moment, which it carries.
    RectTransform* share = UiBuilder::Item(*rect, "ShareRow", {engine::FromContent, 150.0f});
    RectTransform* box = UiBuilder::Node(*share, "ShareBox", {Anchor::Centre, {440.0f, 140.0f}});
    const UiBuilder::LabelledButton shareButton =
        UiBuilder::TextButton(*box, "Share", Theme::Button(Theme::Color::second), "Share");
    screen.shareButton = shareButton.button;
    RectTransform* picture = UiBuilder::Node(*RectTransform::Of(&shareButton.button->gameObject()), "ShareImage",
                                             {Anchor::Left, {70.0f, 124.0f}, {20.0f, 0.0f}});
    screen.shareImage = UiBuilder::Panel(*picture, Theme::Plain(Theme::Color::text));
}

}  // namespace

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
