#include "menus/result/ResultScreen.h"

#include "core/CoinManager.h"
#include "gameplay/ParticleLockAt.h"
#include "menus/result/UIGameOver.h"
#include "menus/result/UINewUnlock.h"
#include "menus/result/UIReward.h"
#include "platform/engine/GameObject.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ParticleImage.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiBuilder.h"
#include "ui/Theme.h"
#include "ui/ShapeTransform.h"
#include "ui/ThemeArt.h"
#include "ui/UIAnimation.h"
#include "ui/UIDotsIndicator.h"
#include "ui/UILocalizedText.h"
#include "ui/UIScrollSnapHorizontal.h"

#include <fmt/format.h>

#include <array>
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
// How long a diamond flies to the wallet; the wallet counts over half of it.
constexpr float CoinFlightSeconds = 1.6f;

// A panel of the screen, shown and hidden on its own, never with the screen.
UIAnimation* SubPanel(RectTransform& rect) {
    UIAnimation* anim = UIAnimation::AddFade(rect.gameObject());
    anim->dontPlayWithParent = true;
    anim->timeAnimationIn = 0.25f;
    anim->timeAnimationOut = 0.15f;
    return anim;
}

engine::Text* Line(RectTransform& column, const char* name, Type type, glm::vec4 color, float height) {
    return UiBuilder::Label(*UiBuilder::Item(column, name, {engine::FromContent, height}), Theme::Text(type, color));
}

// A line that shows the text of a language key.
engine::Text* KeyLine(RectTransform& column, const char* name, Type type, glm::vec4 color, float height, const char* key) {
    engine::Text* text = Line(column, name, type, color, height);
    UILocalizedText::Attach(*text, key);
    return text;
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
        UiBuilder::Label(*UiBuilder::Node(*rect, "Seconds", {Anchor::Centre, {RingSide, 200.0f}}), Theme::Text(Type::Hero));
    // One word on one line inside the ring: too long for it, it is drawn smaller.
    screen.rebornByCountDownText->wrap = false;
    screen.rebornBySkipButton = skip;
}

void BuildContinue(RectTransform& screenRect, UIGameOver& screen) {
    RectTransform* rect = UiBuilder::Node(screenRect, "Continue", {Anchor::Centre, {PanelWidth, 1300.0f}});
    screen.animContinue = SubPanel(*rect);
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

// Three stars on a low arch, the middle one raised. The rows sit in one
// place: the empty stars under both, the run's mode picks the row whose
// earned stars fade in over them.
std::vector<engine::Handle<engine::Image>> StarRow(RectTransform& parent, const char* name, glm::vec4 color) {
    constexpr float side = 180.0f;
    constexpr std::array<glm::vec2, 3> arch{glm::vec2{-side - 10.0f, -14.0f}, glm::vec2{0.0f, 14.0f}, glm::vec2{side + 10.0f, -14.0f}};
    RectTransform* row = UiBuilder::Node(parent, name);
    auto* shape = row->gameObject().AddComponent<ShapeTransform>();
    std::vector<engine::GameObject*> cells;
    std::vector<engine::Handle<engine::Image>> stars;
    for (int i = 0; i < 3; ++i) {
        RectTransform* point = UiBuilder::Node(*row, fmt::format("Arch{}", i + 1), {Anchor::Centre, {1.0f, 1.0f}});
        point->SetAnchoredPosition(arch[static_cast<std::size_t>(i)]);
        shape->posList.emplace_back(&point->gameObject());
        RectTransform* cell = UiBuilder::Node(*row, fmt::format("Star{}", i + 1), {Anchor::Centre, {side, side}});
        cells.push_back(&cell->gameObject());
        stars.emplace_back(UiBuilder::Icon(*cell, Theme::Icon(Theme::Glyph::star, Type::Hero, color)));
    }
    shape->SetChildPos(&cells);
    return stars;
}

engine::Text* Figure(RectTransform& row, const char* name, const char* caption) {
    RectTransform* cell = UiBuilder::Item(row, name, {engine::FromContent, 170.0f}, {1.0f, engine::FromContent});
    UiBuilder::Column(*cell, Theme::Stack(Gap::None));
    KeyLine(*cell, "Caption", Type::Caption, Theme::Color::textFaint, 50.0f, caption);
    return Line(*cell, "Value", Type::Title, Theme::Color::text, 110.0f);
}

UINewUnlock* BuildCard(RectTransform& row, float width) {
    RectTransform* rect = UiBuilder::Item(row, "Suggestion", {width, CardHeight}, {0.0f, 0.0f});
    // Its own width from the start: the carousel measures its template before the row lays it out.
    UiBuilder::Put(*rect, {Anchor::Left, {width, CardHeight}});
    // The card stays in the carousel's row while hidden; what shows and
    // hides is its face. The first child is the one the carousel switches
    // off far from the centre, so it is not the face.
    UiBuilder::Node(*rect, "Slot");
    RectTransform* body = UiBuilder::Node(*rect, "Face");
    UIAnimation* anim = SubPanel(*body);
    auto* card = rect->gameObject().AddComponent<UINewUnlock>();
    card->anim = anim;
    auto* face = rect->gameObject().AddComponent<engine::Button>();
    face->targetGraphic = UiBuilder::Panel(*body, Theme::Panel(Theme::Color::panel, true));
    card->button = face;
    const float gap = Theme::Space(Gap::Medium);
    RectTransform* thumb = UiBuilder::Node(*body, "Thumb", {Anchor::Left, {ThumbSide, ThumbSide}, {gap, 0.0f}});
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
    RectTransform* info = UiBuilder::Node(*body, "Info", {Anchor::Stretch, {}, {(left - right) / 2.0f, 0.0f}, {(left + right) / 2.0f, 16.0f}});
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
    RectTransform* play = UiBuilder::Node(*body, "LetsPlay", {Anchor::Right, {pillWidth, 90.0f}, {-gap, 0.0f}});
    UiBuilder::Panel(*play, Theme::Panel(Theme::Color::accent, false));
    UILocalizedText::Attach(*UiBuilder::Label(*UiBuilder::Node(*play, "Text"), Theme::Text(Type::Body)), "base_PlayPill");
    card->letsPlay = &play->gameObject();
    RectTransform* video = UiBuilder::Node(*body, "WatchAd", {Anchor::Right, {pillWidth, 90.0f}, {-gap, 0.0f}});
    UiBuilder::Panel(*video, Theme::Panel(Theme::Color::second, false));
    UiBuilder::Icon(*UiBuilder::Node(*video, "Icon", {Anchor::Centre, {70.0f, 70.0f}}),
                    Theme::Icon(Theme::Glyph::video, Type::Heading, Theme::Color::textOnLight));
    card->watchAd = &video->gameObject();
    video->gameObject().SetActive(false);
    for (int stars = 0; stars <= 3; ++stars) card->starSpites.push_back(ThemeArt::StarStrip(stars, BadgeStar));
    card->defaultIcon = ThemeArt::StarStrip(0, BadgeStar);
    return card;
}

// The suggestions as a carousel, one card across with its dots under it:
// two cards stacked take the height a landscape window lacks.
void BuildSuggestions(RectTransform& column, UIGameOver& screen) {
    constexpr float cardWidth = PanelWidth - 40.0f;
    RectTransform* view = UiBuilder::Item(column, "Suggestions", {engine::FromContent, CardHeight});
    view->gameObject().SetActive(false);
    // Clear but hit: a drag between the cards still moves the carousel.
    UiBuilder::Panel(*view, Theme::Plain(Theme::Color::clear, true));
    view->gameObject().AddComponent<engine::Mask>()->showMaskGraphic = false;
    RectTransform* center = UiBuilder::Node(*view, "Center", {Anchor::Centre, {10.0f, 10.0f}});
    RectTransform* strip = UiBuilder::Node(*view, "Cards", {Anchor::Centre, {cardWidth, CardHeight}});
    engine::StackStyle row = Theme::Stack(Gap::Medium);
    row.expandAlong = false;
    UiBuilder::Row(*strip, row);
    strip->gameObject().AddComponent<engine::ContentSizeFitter>()->horizontalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
    RectTransform* card = RectTransform::Of(&BuildCard(*strip, cardWidth)->gameObject());
    // Centred on its own middle: the carousel measures a card from its pivot.
    card->SetPivot({0.5f, 0.5f});
    auto* area = view->gameObject().AddComponent<engine::ScrollRect>();
    area->content = strip;
    area->vertical = false;
    area->movementType = engine::ScrollRect::MovementType::Unrestricted;
    auto* carousel = view->gameObject().AddComponent<UIScrollSnapHorizontal>();
    carousel->item = &card->gameObject();
    carousel->centerTransform = center;
    carousel->useFastSwipe = true;
    // Under the carousel: a dot a card, the shown card's lit.
    carousel->dotHelper = UIDotsIndicator::Build(*UiBuilder::Item(column, "SuggestionDots", {engine::FromContent, 30.0f}));
    view->gameObject().SetActive(true);
    for (int which = 1; which <= 2; ++which) {
        UINewUnlock* copy = carousel->Add<UINewUnlock>();
        copy->gameObject().SetName(fmt::format("Suggestion{}", which));
        screen.uiNewUnlocks.emplace_back(copy);
    }
    carousel->UpdateLayout();
    carousel->ScrollTo(0);
}

void BuildResult(RectTransform& screenRect, UIGameOver& screen) {
    RectTransform* rect = UiBuilder::Node(screenRect, "Result", {Anchor::Centre, {PanelWidth, 1580.0f}});
    screen.animResult = SubPanel(*rect);
    // Opaque: the road would show through behind the score.
    UiBuilder::Panel(*rect, Theme::Panel(Theme::Color::sheet, false));
    UiBuilder::Column(*rect, Theme::Stack(Gap::Small, Gap::Small));
    // Said only when the run failed.
    RectTransform* outcome = UiBuilder::Item(*rect, "Outcome", {engine::FromContent, 80.0f});
    UiBuilder::Label(*outcome, Theme::Text(Type::Heading, Theme::Color::accent));
    outcome->gameObject().AddComponent<UILocalizedText>()->SetKey(UIGameOver::FailedKey);
    screen.failedInfo = &outcome->gameObject();
    RectTransform* stars = UiBuilder::Item(*rect, "StarRows", {engine::FromContent, 180.0f});
    StarRow(*stars, "Empty", Theme::Color::track);
    screen.starImages = StarRow(*stars, "Easy", Theme::Color::star);
    screen.starHardImages = StarRow(*stars, "Hard", Theme::Color::accent);
    screen.score = UiBuilder::Label(*UiBuilder::Item(*rect, "Score", {engine::FromContent, 170.0f}),
                                    Theme::Text(Type::Hero, Theme::Color::text), "0");
    screen.hightScore = Line(*rect, "Record", Type::Heading, Theme::Color::star, 80.0f);
    RectTransform* figures = UiBuilder::Item(*rect, "Figures", {engine::FromContent, 150.0f});
    engine::StackStyle row = Theme::Stack(Gap::Small);
    row.expandAlong = true;
    UiBuilder::Row(*figures, row);
    screen.accurate = Figure(*figures, "Accuracy", "base_Accuracy");
    screen.combo = Figure(*figures, "Combo", "base_BestCombo");
    screen.diamonds = Figure(*figures, "Diamonds", "base_Diamonds");
    screen.rank = Figure(*figures, "Rank", "base_Rank");
    // The interface text takes colour tags only.
    screen.accurateFormat = "{0}%";
    screen.comboFormat = "x{0}";
    KeyLine(*rect, "Suggested", Type::Body, Theme::Color::textMuted, 60.0f, "base_TryTheseNext");
    BuildSuggestions(*rect, screen);
    RectTransform* buttons = UiBuilder::Item(*rect, "Buttons", {engine::FromContent, 130.0f});
    engine::StackStyle line = Theme::Stack(Gap::Small);
    line.expandAlong = true;
    UiBuilder::Row(*buttons, line);
    screen.backButton = UILocalizedText::Attach(UiBuilder::TextButton(*buttons, "Back", Theme::Button(Theme::Color::quiet)), "base_Songs");
    screen.restartButton = UILocalizedText::Attach(UiBuilder::TextButton(*buttons, "Restart",
                                                                         Theme::Button(Theme::Color::second)), "base_Replay");
    screen.nextButton = UILocalizedText::Attach(UiBuilder::TextButton(*buttons, "Next", Theme::Button(Theme::Color::accent)),
                                                "base_NextSong");
    // Shown only when the run kept a picture of its best moment, which it carries.
    RectTransform* share = UiBuilder::Item(*rect, "ShareRow", {engine::FromContent, 150.0f});
    RectTransform* box = UiBuilder::Node(*share, "ShareBox", {Anchor::Centre, {440.0f, 140.0f}});
    const UiBuilder::LabelledButton shareButton =
        UiBuilder::TextButton(*box, "Share", Theme::Button(Theme::Color::second));
    UILocalizedText::Attach(*shareButton.label, "base_Share");
    screen.shareButton = shareButton.button;
    // Square: a portrait or a landscape picture keeps its shape inside.
    RectTransform* picture = UiBuilder::Node(*RectTransform::Of(&shareButton.button->gameObject()), "ShareImage",
                                             {Anchor::Left, {124.0f, 124.0f}, {14.0f, 0.0f}});
    screen.shareImage = UiBuilder::Panel(*picture, Theme::Plain(Theme::Color::text));
    screen.shareImage->preserveAspect = true;
}

// A cut gem, its four facets shaded apart, white and tinted when drawn: the
// wallet's diamonds.
std::shared_ptr<engine::Sprite> Gem() {
    constexpr int side = 64;
    return engine::Sprite::Painted("resultGem", side, side, [] {
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(side * side * 4), 0);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const float u = (static_cast<float>(x) + 0.5f) / side * 2.0f - 1.0f;
                const float v = 1.0f - (static_cast<float>(y) + 0.5f) / side * 2.0f;
                const float edge = 1.0f - (std::abs(u) * 1.15f + std::abs(v));
                if (edge <= 0.0f) continue;
                const float shade = v >= 0.0f ? (u < 0.0f ? 1.0f : 0.82f) : (u < 0.0f ? 0.68f : 0.52f);
                const auto value = static_cast<std::uint8_t>(255.0f * shade);
                std::uint8_t* p = &rgba[static_cast<std::size_t>((y * side + x) * 4)];
                p[0] = p[1] = p[2] = value;
                p[3] = static_cast<std::uint8_t>(255.0f * std::clamp(edge * side * 0.5f, 0.0f, 1.0f));
            }
        return rgba;
    });
}

// The coins burst out, then home in on the counter over their last second.
engine::ParticleSystem* CoinBurst(engine::GameObject& object) {
    auto* system = object.AddComponent<engine::ParticleSystem>();
    // Drawn by the screen's own particle image, never by the scene's camera.
    system->material = nullptr;
    system->playOnAwake = false;
    system->loop = false;
    system->startLifetime = CoinFlightSeconds;
    system->startSpeed = 520.0f;
    system->startSize = 56.0f;
    system->shapeRadius = 24.0f;
    system->startColor = Theme::Color::star;
    system->maxParticles = 300;
    system->sizeOverLifetime = true;
    system->sizeStart = 1.0f;
    system->sizeEnd = 0.6f;
    return system;
}

// The wallet in the top corner; the run's diamonds fly to its icon while it
// counts up.
void BuildWallet(RectTransform& screenRect) {
    const std::shared_ptr<engine::Sprite> gem = Gem();
    RectTransform* counter = UiBuilder::Node(screenRect, "CoinCounter", {Anchor::TopRight, {220.0f, 80.0f}, {-150.0f, -60.0f}});
    // Wired before it wakes: the wallet takes its emitter when it is created.
    counter->gameObject().SetActive(false);
    UiBuilder::Panel(*counter, Theme::Panel(Theme::Color::shade, false));
    RectTransform* icon = UiBuilder::Node(*counter, "CoinIcon", {Anchor::Left, {60.0f, 60.0f}, {45.0f, 0.0f}});
    // The same mark and colour as every other wallet of the game.
    UiBuilder::Icon(*icon, Theme::Icon(Theme::Glyph::diamond, Type::Body, Theme::Color::star));
    // Where the coins land: the icon's middle, whatever its pivot.
    RectTransform* landing = UiBuilder::Node(*icon, "CoinTarget", {Anchor::Centre, {1.0f, 1.0f}});
    RectTransform* total = UiBuilder::Node(*counter, "Total", {Anchor::Stretch, {}, {35.0f, 0.0f}, {40.0f, 0.0f}});
    UiBuilder::Label(*total, Theme::Text(Type::Body));
    auto* number = total->gameObject().AddComponent<UITextNumber>();

    // Over the whole screen, drawn after everything on it.
    RectTransform* flight = UiBuilder::Node(screenRect, "CoinFlight");
    engine::GameObject* emitter = engine::GameObject::Create("Coins", &screenRect.transform());
    // Set up asleep: awake, the emitter would play at once.
    emitter->SetActive(false);
    engine::ParticleSystem* burst = CoinBurst(*emitter);
    auto* coins = emitter->AddComponent<ParticleLockAt>();
    coins->particle = burst;
    // Home in on the icon itself, wherever the layout puts it.
    coins->target = &landing->gameObject();
    // Screen pixels: a coin this close has arrived.
    coins->distanceToKill = 12.0f;
    auto* drawn = flight->gameObject().AddComponent<engine::ParticleImage>();
    drawn->particles = coins->particle;
    drawn->sprite = gem;
    emitter->SetActive(true);

    auto* wallet = counter->gameObject().AddComponent<CoinManager>();
    wallet->number = number;
    wallet->particle = coins;
    wallet->defaultTarget = &landing->gameObject();
    counter->gameObject().SetActive(true);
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
    BuildWallet(*rect);
    return screen;
}
