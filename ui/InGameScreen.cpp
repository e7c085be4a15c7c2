#include "ui/InGameScreen.h"

#include "ui/LevelModeSelecter.h"
#include "ui/LevelModeUI.h"
#include "platform/ui/Layout.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiBuilder.h"
#include "ui/Theme.h"
#include "ui/ThemeArt.h"
#include "ui/UIAnimation.h"
#include "ui/UIHeart.h"
#include "ui/UIInGame.h"
#include "ui/UILocalizedText.h"
#include "ui/UIPerfectToast.h"
#include "ui/UIProcess.h"
#include "ui/UIScore.h"
#include "ui/UITextEffectManager.h"
#include "core/GameStatistics.h"
#include "core/GameStateManager.h"

#include <fmt/format.h>

#include <memory>
#include <string>

namespace {

using engine::Anchor;
using engine::RectTransform;
using engine::TextAnchor;
using engine::UiBuilder;
using Type = Theme::Type;
using Gap = Theme::Gap;

// From the side edges.
constexpr float Edge = Theme::Space(Gap::Medium);
constexpr float ProgressHeight = 100.0f;
// The corners start under the progress strip.
constexpr float CornerTop = Theme::Space(Gap::Small) * 2.0f + ProgressHeight;
constexpr float CornerButton = 150.0f;
constexpr float CornerWidth = 320.0f;
// The readouts pulse as they change: about the side they are aligned to, so
// that they grow away from the screen's edge.
constexpr glm::vec2 FromLeft{0.0f, 0.5f};
constexpr glm::vec2 FromRight{1.0f, 0.5f};

engine::Text* LocalLabel(RectTransform& rect, const char* key, const engine::TextStyle& style) {
    engine::Text* text = UiBuilder::Label(rect, style);
    auto* local = rect.gameObject().AddComponent<UILocalizedText>();
    local->textStyle = UILocalizedText::TextStyle::ToUpper;
    local->SetKey(key);
    return text;
}

// The bar with its star markers, and the percent at its end.
void BuildProcess(RectTransform& overlay) {
    RectTransform* rect = UiBuilder::Node(
        overlay, "UIProcess", {Anchor::StretchTop, {0.0f, ProgressHeight}, {0.0f, -Theme::Space(Gap::Small)}, {Edge, 0.0f}});
    auto* process = rect->gameObject().AddComponent<UIProcess>();
    process->hideAtStart = false;
    process->animationIn = UIAnimation::Type::FadeIn;
    process->animationOut = UIAnimation::Type::FadeOut;
    constexpr float starSide = 84.0f;
    engine::StackStyle row = Theme::Stack(Gap::Small, Gap::None, TextAnchor::MiddleLeft);
    row.expandAcross = false;
    // The last star is centred on the bar's end: half of it lies past it,
    // and the percent keeps clear of that half.
    row.spacing = starSide / 2.0f + Theme::Space(Gap::Tight);
    UiBuilder::Row(*rect, row);
    RectTransform* bar = UiBuilder::Item(*rect, "Bar", {0.0f, 30.0f}, {1.0f, engine::FromContent});
    process->processSlider = UiBuilder::Bar(*bar, Theme::Bar(Theme::Color::second));
    for (const float step : UIProcess::DefaultSteps) {
        RectTransform* mark = UiBuilder::Node(*bar, "CheckPoint", {Anchor::Centre, {starSide, starSide}});
        mark->SetAnchors({step, 0.5f}, {step, 0.5f});
        UiBuilder::Icon(*mark, Theme::Icon(Theme::Glyph::starBorder, Type::Title, Theme::Color::textFaint));
        RectTransform* done = UiBuilder::Node(*mark, "Complete");
        UiBuilder::Icon(*done, Theme::Icon(Theme::Glyph::star, Type::Title, Theme::Color::star));
        done->gameObject().SetActive(false);
        process->checkPointDefault.emplace_back(&mark->gameObject());
        process->checkPointComplete.emplace_back(&done->gameObject());
    }
    RectTransform* percent = UiBuilder::Item(*rect, "Percent", {150.0f, 80.0f}, {0.0f, engine::FromContent});
    percent->SetPivot(FromRight);
    process->processValue =
        UiBuilder::Label(*percent, Theme::Text(Type::Heading, Theme::Color::text, TextAnchor::MiddleRight), "0%");
    process->processValueTransform = &percent->gameObject();
}

// Score, multiplier and the fill toward the next one, top left.
UIScore* BuildScore(RectTransform& overlay) {
    RectTransform* rect =
        UiBuilder::Node(overlay, "UIScore", {Anchor::TopLeft, {CornerWidth, 220.0f}, {Edge, -CornerTop}});
    auto* score = rect->gameObject().AddComponent<UIScore>();
    UiBuilder::Column(*rect, Theme::Stack(Gap::Tight, Gap::None, TextAnchor::UpperLeft));
    RectTransform* value = UiBuilder::Item(*rect, "Score", {engine::FromContent, 120.0f});
    value->SetPivot(FromLeft);
    score->scoreTxt = UiBuilder::Label(*value, Theme::Text(Type::Display, Theme::Color::text, TextAnchor::MiddleLeft), "0");
    score->scoreTxtTransform = &value->gameObject();

    RectTransform* multi = UiBuilder::Item(*rect, "Multiplier", {engine::FromContent, 64.0f});
    UiBuilder::Row(*multi, Theme::Stack(Gap::None, Gap::None, TextAnchor::MiddleLeft));
    UiBuilder::Label(*UiBuilder::Node(*multi, "Times"), Theme::Text(Type::Body, Theme::Color::accent, TextAnchor::MiddleRight), "x");
    RectTransform* multiValue = UiBuilder::Node(*multi, "Value");
    multiValue->SetPivot(FromLeft);
    score->scaleScoreTxt =
        UiBuilder::Label(*multiValue, Theme::Text(Type::Heading, Theme::Color::accent, TextAnchor::MiddleLeft), "1");
    score->scaleScoreTxtTransform = &multiValue->gameObject();

    RectTransform* fill = UiBuilder::Item(*rect, "Fill", {engine::FromContent, 14.0f});
    score->scaleScoreProcess = UiBuilder::Meter(*fill, {nullptr, Theme::Color::track, Theme::Color::accent});
    return score;
}

// What each rise of the score gained floats up beside it.
void BuildScoreGains(RectTransform& overlay) {
    RectTransform* rect = UiBuilder::Node(overlay, "ScoreGains", {Anchor::TopLeft, {200.0f, 80.0f}, {Edge + 380.0f, -CornerTop - 170.0f}});
    auto* gains = rect->gameObject().AddComponent<UITextEffectManager>();
    RectTransform* model = UiBuilder::Node(*rect, "Gain");
    gains->text = UiBuilder::Label(*model, Theme::Text(Type::Heading, Theme::Color::star, TextAnchor::MiddleLeft));
    gains->defaultFontSize = Theme::Size(Type::Heading);
    gains->timeAnimation = 0.6f;
    auto last = std::make_shared<int>(0);
    GameStatistics::OnScoreChanged.Add(*gains, [gains, last](int score) {
        const int gained = score - *last;
        *last = score;
        if (gained <= 0 || GameStateManager::CurrentState() != GameState::Play) return;
        // A pop only shows: where nothing is drawn it is not even worded.
        if (!engine::Application::FramesShown()) return;
        gains->DoAnimation(fmt::format("+{}", gained), Theme::Color::star, gains->transform().position());
    });
}

// Top right: the pause button, and the perfect streak under it.
RectTransform* BuildCorner(RectTransform& overlay, UIScore& score) {
    RectTransform* rect =
        UiBuilder::Node(overlay, "Corner", {Anchor::TopRight, {CornerWidth, 320.0f}, {-Edge, -CornerTop}});
    engine::StackStyle column = Theme::Stack(Gap::Tight, Gap::None, TextAnchor::UpperRight);
    column.expandAcross = false;
    UiBuilder::Column(*rect, column);
    RectTransform* slot = UiBuilder::Item(*rect, "PauseSlot", {CornerButton, CornerButton});
    RectTransform* combo = UiBuilder::Item(*rect, "Combo", {CornerWidth, 90.0f});
    combo->SetPivot(FromRight);
    score.comboTxt = UiBuilder::Label(*combo, Theme::Text(Type::Title, Theme::Color::second, TextAnchor::MiddleRight));
    score.comboTxtTransform = &combo->gameObject();
    const float captionHeight = 40.0f;
    RectTransform* caption =
        UiBuilder::Node(*combo, "Caption", {Anchor::StretchBottom, {0.0f, captionHeight}, {0.0f, -captionHeight}});
    LocalLabel(*caption, "base_Perfect", Theme::Text(Type::Caption, Theme::Color::second, TextAnchor::MiddleRight));
    combo->gameObject().SetActive(false);
    return slot;
}

// The rank word, under the ball where the road is already run.
UIPerfectToast* BuildRankWord(RectTransform& overlay) {
    RectTransform* word =
        UiBuilder::Node(overlay, "PerfectToast", {Anchor::StretchBottom, {0.0f, 140.0f}, {0.0f, 200.0f}, {Edge, 0.0f}});
    auto* toast = word->gameObject().AddComponent<UIPerfectToast>();
    toast->textMes = UiBuilder::Label(*word, Theme::Text(Type::Display, Theme::Color::star));
    toast->textMesLayoutRect = word;
    return toast;
}

// One mode: its name, the track's stars and the unlock terms over a panel
// that dims while the mode can be neither chosen nor paid for.
LevelModeUI* BuildLevelModeCell(RectTransform& row, const char* name, const char* key) {
    RectTransform* cell = UiBuilder::Item(row, name, {engine::FromContent, engine::FromContent}, {1.0f, 1.0f});
    auto* toggle = cell->gameObject().AddComponent<engine::Toggle>();
    toggle->targetGraphic = UiBuilder::Panel(*cell, Theme::Panel(Theme::Color::panel, true));
    toggle->graphic = UiBuilder::Panel(*UiBuilder::Node(*cell, "On"), Theme::Panel(Theme::Color::quiet, false));
    auto* mode = cell->gameObject().AddComponent<LevelModeUI>();
    mode->toggle = toggle;
    RectTransform* column = UiBuilder::Node(*cell, "Content");
    UiBuilder::Column(*column, Theme::Stack(Gap::None, Gap::Tight, TextAnchor::MiddleCenter));
    mode->nameMode = LocalLabel(*UiBuilder::Item(*column, "Name", {engine::FromContent, 64.0f}), key, Theme::Text(Type::Heading));
    RectTransform* stars = UiBuilder::Item(*column, "Stars", {144.0f, 48.0f}, {0.0f, 0.0f});
    mode->starImage = UiBuilder::Panel(*stars, Theme::Plain(Theme::Color::text));
    for (int filled = 0; filled <= 3; ++filled) mode->starSprites.push_back(ThemeArt::StarStrip(filled));
    mode->desciptionMode =
        UiBuilder::Label(*UiBuilder::Item(*column, "Terms", {engine::FromContent, 48.0f}), Theme::Text(Type::Caption, Theme::Color::star));
    column->gameObject().GetComponent<engine::VerticalLayoutGroup>()->childForceExpandWidth = false;
    return mode;
}

// The Easy / Hard choice above the ball, shown and hidden with the
// tap-to-play prompt; the prompt's column leaves it where it is placed.
void BuildLevelMode(RectTransform& play) {
    RectTransform* rect = UiBuilder::Node(play, "LevelMode", {Anchor::Top, {860.0f, 220.0f}, {0.0f, 600.0f}});
    UiBuilder::Ask(*rect, {engine::FromContent, engine::FromContent})->ignoreLayout = true;
    engine::StackStyle row = Theme::Stack(Gap::Small);
    row.expandAlong = true;
    UiBuilder::Row(*rect, row);
    auto* selecter = rect->gameObject().AddComponent<LevelModeSelecter>();
    selecter->easyMode = BuildLevelModeCell(*rect, "Easy", "base_Easy");
    selecter->hardMode = BuildLevelModeCell(*rect, "Hard", "base_Hard");
}

// Tap to play, with the stage's name, under the ball. The touch panel
// under it takes the tap, so it stops none.
void BuildPlay(RectTransform& overlay, UIInGame& screen) {
    RectTransform* play = UiBuilder::Node(overlay, "Play", {Anchor::Bottom, {900.0f, 300.0f}, {0.0f, 120.0f}});
    screen.playButton = play->gameObject().AddComponent<engine::Button>();
    UiBuilder::Column(*play, Theme::Stack(Gap::Tight));
    UiBuilder::Icon(*UiBuilder::Item(*play, "Icon", {engine::FromContent, 130.0f}), Theme::Icon(Theme::Glyph::touch, Type::Hero));
    LocalLabel(*UiBuilder::Item(*play, "Text", {engine::FromContent, 80.0f}), "base_TapToPlay", Theme::Text(Type::Heading));
    screen.stageName = UiBuilder::Label(*UiBuilder::Item(*play, "StageName", {engine::FromContent, 60.0f}),
                                        Theme::Text(Type::Body, Theme::Color::textFaint));
    BuildLevelMode(*play);
    play->gameObject().SetActive(false);
}

// While paused the screen dims; only the buttons take a press, so a touch
// elsewhere still reaches the touch panel as in play.
void BuildPaused(RectTransform& overlay, UIInGame& screen) {
    RectTransform* paused = UiBuilder::Node(overlay, "Paused");
    UiBuilder::Panel(*paused, Theme::Plain(Theme::Color::dim));
    screen.pausedView = &paused->gameObject();
    RectTransform* menu = UiBuilder::Node(*paused, "Menu", {Anchor::Centre, {800.0f, 0.0f}});
    engine::StackStyle column = Theme::Stack(Gap::Medium);
    column.expandAcross = false;
    UiBuilder::Column(*menu, column);
    UiBuilder::FitHeight(*menu);
    engine::IconButtonStyle round = Theme::RoundButton(Theme::Glyph::play, Theme::Color::accent);
    round.iconScale = 0.54f;
    screen.resumeButton = UiBuilder::IconButton(*menu, "Resume", {}, round);
    UiBuilder::Ask(*RectTransform::Of(&screen.resumeButton->gameObject()), {280.0f, 280.0f}, {0.0f, 0.0f});
    LocalLabel(*UiBuilder::Item(*menu, "Text", {800.0f, 90.0f}), "base_Continue", Theme::Text(Type::Heading));
    // Where the pause button was: it is hidden while paused.
    screen.backButton = UiBuilder::IconButton(*paused, "Back", {Anchor::TopRight, glm::vec2(CornerButton), {-Edge, -CornerTop}},
                                              Theme::RoundButton(Theme::Glyph::back));
    screen.backButton->gameObject().SetActive(false);
    paused->gameObject().SetActive(false);
}

}  // namespace

UIInGame* InGameScreen::Build(RectTransform& root) {
    RectTransform* rect = UiBuilder::Node(root, "UIInGame");
    // Before its animation, which hides the overlay on the first frame: the
    // buttons are bound on that frame.
    auto* overlay = rect->gameObject().AddComponent<UIInGame>();
    overlay->anim = UIAnimation::AddFade(rect->gameObject());
    rect->gameObject().AddComponent<UIHeart>();

    BuildProcess(*rect);
    UIScore* score = BuildScore(*rect);
    BuildScoreGains(*rect);
    RectTransform* pauseSlot = BuildCorner(*rect, *score);
    score->perfectToast = BuildRankWord(*rect);
    BuildPlay(*rect, *overlay);
    BuildPaused(*rect, *overlay);
    overlay->pauseButton = UiBuilder::IconButton(*pauseSlot, "Pause", {}, Theme::RoundButton(Theme::Glyph::pause));
    overlay->pauseButton->gameObject().SetActive(false);
    return overlay;
}
