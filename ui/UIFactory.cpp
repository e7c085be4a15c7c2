/*
 * Builds the interface in code: the functions create rectangles, add components to them and store
 * pointers to the parts in the fields of the component that drives them. CreateRoot comes first,
 * as it makes the canvas and the manager; BuildGame and Build start with it and then add screens
 * under its rectangle. PlaceDebugMode runs separately and finds the manager through
 * UIManager::instance(). Creation order matters, because later siblings lie over earlier ones.
 * Fields are filled after AddComponent returns, so a component can count on them from its first
 * frame, not while it is being created.
 */
#include "ui/UIFactory.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "ui/PopupMes.h"
#include "ui/UIAnimation.h"
#include "ui/UIArt.h"
#include "ui/UIManager.h"
#include "ui/UIToast.h"
#include "devtools/DebugMode.h"
#include "platform/ui/Toggle.h"
#include "ui/UIHeart.h"
#include "ui/UIInGame.h"
#include "ui/UILoadGame.h"
#include "ui/UILocalizedText.h"
#include "ui/UIPerfectToast.h"
#include "ui/UIProcess.h"
#include "ui/UIScore.h"
#include "ui/UIStageInfo.h"
#include "ui/UITutorialHelper.h"

namespace {

using engine::RectTransform;

// The child keeps its default placement; the caller stretches it, sizes it or leaves it to a
// layout group.
RectTransform* Child(const char* name, RectTransform& parent) { return RectTransform::Create(name, &parent); }

// The image still takes presses, which buttons need. Callers that use it only as decoration switch
// raycastTarget off on the result.
engine::Image* Sliced(RectTransform& rect, std::shared_ptr<engine::Sprite> sprite, glm::vec4 color) {
    auto* image = rect.gameObject().AddComponent<engine::Image>();
    image->sprite = std::move(sprite);
    image->type = engine::Image::Type::Sliced;
    image->color = color;
    return image;
}

// Sets no words: the caller, a UILocalizedText or the owning component fills them in later.
engine::Text* Label(RectTransform& rect, int size, engine::TextAnchor alignment, glm::vec4 color = UIArt::textColor) {
    auto* text = rect.gameObject().AddComponent<engine::Text>();
    text->fontSize = size;
    text->alignment = alignment;
    text->color = color;
    return text;
}

// Made for a parent with a layout group: the height of 132 is only a preference, and the flexible
// width of 1 gives buttons in one row equal claims on the spare width. The label comes back empty
// through the reference, so the caller can set its words or attach a language key.
engine::Button* MakeButton(RectTransform& parent, const char* name, glm::vec4 color, engine::Text*& label) {
    RectTransform* rect = Child(name, parent);
    auto* element = rect->gameObject().AddComponent<engine::LayoutElement>();
    element->preferredHeight = 132.0f;
    element->flexibleWidth = 1.0f;
    auto* button = rect->gameObject().AddComponent<engine::Button>();
    button->targetGraphic = Sliced(*rect, UIArt::Button(), color);
    RectTransform* text = Child("Label", *rect);
    text->Stretch();
    label = Label(*text, 46, engine::TextAnchor::MiddleCenter);
    return button;
}

// A rectangle anchored at one point of its parent.
RectTransform* Placed(const char* name, RectTransform& parent, glm::vec2 anchor, glm::vec2 size, glm::vec2 position) {
    RectTransform* rect = Child(name, parent);
    rect->SetAnchorMin(anchor);
    rect->SetAnchorMax(anchor);
    // The pivot equals the anchor, so position is the offset between the same point of child and
    // parent. With anchor (1, 1) and position (-40, -190), the child's top right corner lies 40
    // left of and 190 below the parent's top right corner.
    rect->SetPivot(anchor);
    rect->SetSizeDelta(size);
    rect->SetAnchoredPosition(position);
    return rect;
}

// Takes no presses unless asked to, the reverse of Sliced, so it can cover an area without
// blocking what lies under it.
engine::Image* Plain(RectTransform& rect, glm::vec4 color, bool raycast = false) {
    auto* image = rect.gameObject().AddComponent<engine::Image>();
    image->color = color;
    image->raycastTarget = raycast;
    return image;
}

// The size is the pixel size at which the glyph is taken from the font, not the size on screen:
// that comes from the rectangle, with the aspect kept. A 140 glyph in a 150 square is scaled up
// slightly.
engine::Image* IconImage(RectTransform& rect, char32_t codepoint, glm::vec4 color, int size = 96) {
    auto* image = rect.gameObject().AddComponent<engine::Image>();
    image->sprite = UIArt::Icon(codepoint, size);
    image->color = color;
    image->preserveAspect = true;
    image->raycastTarget = false;
    return image;
}

// A text whose words come from the language files.
engine::Text* LocalLabel(RectTransform& rect, const char* key, int size, engine::TextAnchor alignment,
                         glm::vec4 color = UIArt::textColor,
                         UILocalizedText::TextStyle style = UILocalizedText::TextStyle::Normal) {
    engine::Text* text = Label(rect, size, alignment, color);
    auto* local = rect.gameObject().AddComponent<UILocalizedText>();
    // The style goes in before the key, so that text produced by SetKey already has it.
    local->textStyle = style;
    local->SetKey(key);
    return text;
}

// A round icon button on a sliced back.
engine::Button* IconButton(RectTransform& parent, const char* name, glm::vec2 anchor, glm::vec2 position,
                           char32_t icon, float size = 150.0f) {
    RectTransform* rect = Placed(name, parent, anchor, {size, size}, position);
    auto* button = rect->gameObject().AddComponent<engine::Button>();
    button->targetGraphic = Sliced(*rect, UIArt::Button(), UIArt::panelColor);
    RectTransform* glyph = Child("Icon", *rect);
    glyph->Stretch();
    // On a stretched rectangle the size delta is the difference from the parent: at the default
    // size of 150 it is -60, which leaves a 90 by 90 icon centred on the button.
    glyph->SetSizeDelta({-size * 0.4f, -size * 0.4f});
    IconImage(*glyph, icon, UIArt::textColor, 96);
    return button;
}

// A bar that shows a value and takes no presses.
engine::Slider* ShowBar(RectTransform& rect, glm::vec4 back, glm::vec4 fill) {
    Sliced(rect, UIArt::Bar(), back)->raycastTarget = false;
    RectTransform* fillRect = Child("Fill", rect);
    fillRect->Stretch();
    Sliced(*fillRect, UIArt::Bar(), fill)->raycastTarget = false;
    auto* bar = rect.gameObject().AddComponent<engine::Slider>();
    bar->fillRect = fillRect;
    // The bar is never interactable, so the disabled colour is the one that applies; white is
    // neutral as a tint and leaves the given colours as they are.
    bar->interactable = false;
    bar->disabledColor = glm::vec4(1.0f);
    // Set after fillRect so that the fill starts empty, and without raising the change event.
    bar->SetValueWithoutNotify(0.0f);
    return bar;
}

constexpr char32_t iconPause = 0xE034;
constexpr char32_t iconPlay = 0xE037;
constexpr char32_t iconBack = 0xE5C4;
constexpr char32_t iconStar = 0xE838;
constexpr char32_t iconStarBorder = 0xE83A;
constexpr char32_t iconTouch = 0xE913;
constexpr glm::vec4 starColor{1.0f, 0.82f, 0.25f, 1.0f};
constexpr glm::vec4 markColor{1.0f, 1.0f, 1.0f, 0.6f};

// The progress bar under the top edge with its star markers and percent.
UIProcess* CreateProcess(RectTransform& parent) {
    RectTransform* rect = Placed("UIProcess", parent, {0.5f, 1.0f}, {1080.0f, 140.0f}, {0.0f, -30.0f});
    auto* process = rect->gameObject().AddComponent<UIProcess>();
    // On by default in UIAnimation. Turned off here so that the strip does not hide itself at the
    // start but appears with the overlay that holds it.
    process->hideAtStart = false;
    process->animationIn = UIAnimation::Type::FadeIn;
    process->animationOut = UIAnimation::Type::FadeOut;
    RectTransform* barRect = Placed("Bar", *rect, {0.5f, 0.5f}, {760.0f, 30.0f}, {-40.0f, 0.0f});
    process->processSlider = ShowBar(*barRect, {1.0f, 1.0f, 1.0f, 0.25f}, UIArt::secondColor);
    for (int i = 0; i < 3; ++i) {
        // The step is both anchor and pivot, so markers stay inside the bar: at 0.5 the marker is
        // centred on the middle, while at 1.0 its right edge, not its centre, would meet the end
        // of the bar. DefaultSteps must hold at least three entries.
        RectTransform* mark = Placed("CheckPoint", *barRect, {UIProcess::DefaultSteps[i], 0.5f}, {84.0f, 84.0f}, {0.0f, 0.0f});
        IconImage(*mark, iconStarBorder, markColor, 84);
        RectTransform* done = Child("Complete", *mark);
        done->Stretch();
        IconImage(*done, iconStar, starColor, 84);
        // The filled star lies over the outlined one and starts switched off, so showing it is
        // enough to mark the step as reached.
        done->gameObject().SetActive(false);
        // Both lists grow together, so one index means the same marker in each. Keep them in step
        // when changing the loop.
        process->checkPointDefault.emplace_back(&mark->gameObject());
        process->checkPointComplete.emplace_back(&done->gameObject());
    }
    // The bar spans -420 to 340 around the centre of the strip and this label 370 to 510, which
    // leaves a gap of 30 and stays inside the half width of 540.
    RectTransform* value = Placed("Percent", *rect, {0.5f, 0.5f}, {140.0f, 80.0f}, {440.0f, 0.0f});
    process->processValue = Label(*value, 54, engine::TextAnchor::MiddleCenter);
    process->processValueTransform = &value->gameObject();
    return process;
}

// Score, multiplier with its fill and the perfect streak under the progress bar.
UIScore* CreateScore(RectTransform& parent) {
    // The offset of 170 is the progress strip's own offset of 30 plus its height of 140, so the
    // score starts right where the strip ends. Changing one means changing the other.
    RectTransform* rect = Placed("UIScore", parent, {0.5f, 1.0f}, {1080.0f, 420.0f}, {0.0f, -170.0f});
    auto* score = rect->gameObject().AddComponent<UIScore>();
    RectTransform* value = Placed("Score", *rect, {0.5f, 1.0f}, {600.0f, 150.0f}, {0.0f, 0.0f});
    score->scoreTxt = Label(*value, 130, engine::TextAnchor::MiddleCenter);
    score->scoreTxt->text = "0";
    score->scoreTxtTransform = &value->gameObject();

    RectTransform* multi = Placed("Multiplier", *rect, {0.5f, 1.0f}, {220.0f, 90.0f}, {0.0f, -160.0f});
    RectTransform* times = Placed("Times", *multi, {0.0f, 0.5f}, {70.0f, 90.0f}, {20.0f, 0.0f});
    Label(*times, 50, engine::TextAnchor::MiddleRight, UIArt::accentColor)->text = "x";
    // Starts at 90, where the sign ends (20 + 70). The sign is aligned right and the value left,
    // so they stay together however many digits the value has.
    RectTransform* multiValue = Placed("Value", *multi, {0.0f, 0.5f}, {130.0f, 90.0f}, {90.0f, 0.0f});
    score->scaleScoreTxt = Label(*multiValue, 70, engine::TextAnchor::MiddleLeft, UIArt::accentColor);
    score->scaleScoreTxt->text = "1";
    score->scaleScoreTxtTransform = &multiValue->gameObject();
    RectTransform* fillRect = Placed("Fill", *rect, {0.5f, 1.0f}, {360.0f, 14.0f}, {0.0f, -258.0f});
    Plain(*fillRect, {1.0f, 1.0f, 1.0f, 0.2f});
    RectTransform* fill = Child("Amount", *fillRect);
    fill->Stretch();
    engine::Image* amount = Plain(*fill, UIArt::accentColor);
    // The rectangle keeps its full width and fillAmount decides how much of it is drawn: 0.5 would
    // show 180 of the 360 units. It starts at 0, an empty bar.
    amount->type = engine::Image::Type::Filled;
    amount->fillMethod = engine::Image::FillMethod::Horizontal;
    amount->fillAmount = 0.0f;
    score->scaleScoreProcess = amount;

    RectTransform* combo = Placed("Combo", *rect, {0.5f, 1.0f}, {400.0f, 90.0f}, {0.0f, -300.0f});
    score->comboTxt = Label(*combo, 76, engine::TextAnchor::MiddleCenter, UIArt::secondColor);
    score->comboTxtTransform = &combo->gameObject();
    // Anchored at the bottom of the streak number and moved down by its own height of 50, so it
    // hangs directly below. As a child of the number it is shown and hidden with it.
    RectTransform* caption = Placed("Caption", *combo, {0.5f, 0.0f}, {400.0f, 50.0f}, {0.0f, -50.0f});
    LocalLabel(*caption, "base_Perfect", 36, engine::TextAnchor::MiddleCenter, UIArt::secondColor,
               UILocalizedText::TextStyle::ToUpper);
    combo->gameObject().SetActive(false);

    // A child of the overlay rather than of the score block, so its offset of 260 is measured from
    // the centre of the screen. The score only keeps a pointer to it.
    RectTransform* word = Placed("PerfectToast", parent, {0.5f, 0.5f}, {1000.0f, 140.0f}, {0.0f, 260.0f});
    auto* toast = word->gameObject().AddComponent<UIPerfectToast>();
    toast->textMes = Label(*word, 96, engine::TextAnchor::MiddleCenter, starColor);
    toast->textMesLayoutRect = word;
    score->perfectToast = toast;
    return score;
}

}  // namespace

UILoadGame* UIFactory::CreateLoadGame(RectTransform& root) {
    RectTransform* rect = Child("UILoadGame", root);
    rect->Stretch();
    // Opaque, so it hides what lies behind the loading screen, but it takes no presses.
    Plain(*rect, {0.06f, 0.06f, 0.11f, 1.0f});
    auto* anim = rect->gameObject().AddComponent<UIAnimation>();
    anim->animationIn = UIAnimation::Type::FadeIn;
    anim->animationOut = UIAnimation::Type::FadeOut;
    anim->timeAnimationIn = 0.2f;
    anim->timeAnimationOut = 0.3f;
    // The group's alpha covers the object with all its children, so background, texts and bar fade
    // as one.
    rect->gameObject().AddComponent<engine::CanvasGroup>();
    auto* screen = rect->gameObject().AddComponent<UILoadGame>();
    screen->anim = anim;

    // Sits on the same object as the loading screen and owns the two stage texts, while UILoadGame
    // owns the percent, bar and status.
    auto* info = rect->gameObject().AddComponent<UIStageInfo>();
    RectTransform* name = Placed("StageName", *rect, {0.5f, 0.5f}, {1000.0f, 120.0f}, {0.0f, 420.0f});
    info->stageName = Label(*name, 84, engine::TextAnchor::MiddleCenter, UIArt::accentColor);
    RectTransform* description = Placed("StageDescription", *rect, {0.5f, 0.5f}, {1000.0f, 80.0f}, {0.0f, 320.0f});
    info->stageDescription = Label(*description, 44, engine::TextAnchor::MiddleCenter, {1.0f, 1.0f, 1.0f, 0.7f});

    RectTransform* percent = Placed("Percent", *rect, {0.5f, 0.5f}, {500.0f, 200.0f}, {0.0f, 60.0f});
    screen->percentLabel = Label(*percent, 170, engine::TextAnchor::MiddleCenter);
    RectTransform* bar = Placed("Bar", *rect, {0.5f, 0.5f}, {820.0f, 44.0f}, {0.0f, -110.0f});
    screen->processSlider = ShowBar(*bar, {1.0f, 1.0f, 1.0f, 0.18f}, UIArt::accentColor);
    RectTransform* status = Placed("Status", *rect, {0.5f, 0.5f}, {1000.0f, 80.0f}, {0.0f, -200.0f});
    screen->statusLabel = Label(*status, 44, engine::TextAnchor::MiddleCenter, {1.0f, 1.0f, 1.0f, 0.8f});

    // The new player's hint: how the ball is steered.
    RectTransform* hint = Placed("TutorialHelper", *rect, {0.5f, 0.0f}, {920.0f, 300.0f}, {0.0f, 260.0f});
    Sliced(*hint, UIArt::Panel(), UIArt::panelColor)->raycastTarget = false;
    auto* hintAnim = hint->gameObject().AddComponent<UIAnimation>();
    hintAnim->animationIn = UIAnimation::Type::FadeIn;
    hintAnim->animationOut = UIAnimation::Type::FadeOut;
    // The hint is a direct child of the loading screen, so the screen's animation would otherwise
    // go on to play it as well. UITutorialHelper receives this animation instead.
    hintAnim->dontPlayWithParent = true;
    hint->gameObject().AddComponent<engine::CanvasGroup>();
    RectTransform* hand = Placed("Icon", *hint, {0.0f, 0.5f}, {150.0f, 150.0f}, {90.0f, 0.0f});
    IconImage(*hand, iconTouch, UIArt::secondColor, 140);
    // The icon ends at 90 + 150 = 240 and the text starts at 300, a gap of 60. The text ends at
    // 880, which leaves 40 to the edge of the 920 wide box.
    RectTransform* words = Placed("Text", *hint, {0.0f, 0.5f}, {580.0f, 240.0f}, {300.0f, 0.0f});
    LocalLabel(*words, "base_HowToPlay", 50, engine::TextAnchor::MiddleLeft);
    rect->gameObject().AddComponent<UITutorialHelper>()->anim = hintAnim;
    return screen;
}

UIInGame* UIFactory::CreateInGame(RectTransform& root) {
    RectTransform* rect = Child("UIInGame", root);
    rect->Stretch();
    // Before its animation, which hides the overlay on the first frame: the
    // buttons are bound on that frame.
    auto* overlay = rect->gameObject().AddComponent<UIInGame>();
    auto* anim = rect->gameObject().AddComponent<UIAnimation>();
    anim->animationIn = UIAnimation::Type::FadeIn;
    anim->animationOut = UIAnimation::Type::FadeOut;
    rect->gameObject().AddComponent<engine::CanvasGroup>();
    // The overlay component was added before the animation existed, so the link can be made only
    // now.
    overlay->anim = anim;
    rect->gameObject().AddComponent<UIHeart>();

    // These two come before the pause layer, so its dimming covers them.
    CreateProcess(*rect);
    CreateScore(*rect);
    RectTransform* name = Placed("StageName", *rect, {0.5f, 0.0f}, {1000.0f, 70.0f}, {0.0f, 60.0f});
    overlay->stageName = Label(*name, 40, engine::TextAnchor::MiddleCenter, {1.0f, 1.0f, 1.0f, 0.6f});

    // Tap to play: the touch panel under it takes the tap, so it stops none.
    RectTransform* play = Placed("PlayButton", *rect, {0.5f, 0.5f}, {800.0f, 200.0f}, {0.0f, -420.0f});
    overlay->playButton = play->gameObject().AddComponent<engine::Button>();
    RectTransform* hand = Placed("Icon", *play, {0.5f, 1.0f}, {130.0f, 130.0f}, {0.0f, 0.0f});
    IconImage(*hand, iconTouch, UIArt::textColor, 120);
    RectTransform* words = Placed("Text", *play, {0.5f, 0.0f}, {800.0f, 80.0f}, {0.0f, 10.0f});
    LocalLabel(*words, "base_TapToPlay", 56, engine::TextAnchor::MiddleCenter, UIArt::textColor,
               UILocalizedText::TextStyle::ToUpper);
    play->gameObject().SetActive(false);

    // While paused the screen dims; only the round button takes a press, so a
    // touch elsewhere still reaches the touch panel as in play.
    RectTransform* resume = Child("Resume", *rect);
    resume->Stretch();
    Plain(*resume, UIArt::dimColor);
    // The button sits on the full-screen object while its graphic is the round child. Switching
    // the button's object on or off therefore takes the dimming, the arrow and the text with it.
    overlay->resumeButton = resume->gameObject().AddComponent<engine::Button>();
    RectTransform* round = Placed("Play", *resume, {0.5f, 0.5f}, {280.0f, 280.0f}, {0.0f, 0.0f});
    overlay->resumeButton->targetGraphic = Sliced(*round, UIArt::Button(), UIArt::accentColor);
    RectTransform* arrow = Child("Icon", *round);
    arrow->Stretch();
    // Leaves 280 - 130 = 150 units a side for the arrow.
    arrow->SetSizeDelta({-130.0f, -130.0f});
    IconImage(*arrow, iconPlay, UIArt::textColor, 180);
    // The round button reaches 140 below the centre and this text starts at 175 (220 less half its
    // height of 90), so 35 units stay free between them.
    RectTransform* again = Placed("Text", *resume, {0.5f, 0.5f}, {800.0f, 90.0f}, {0.0f, -220.0f});
    LocalLabel(*again, "base_Continue", 60, engine::TextAnchor::MiddleCenter);
    resume->gameObject().SetActive(false);

    // Pause and Back come after the pause layer and so lie above its dimming. Their offset of 190
    // puts them 20 below the progress strip, which ends at 30 + 140 = 170.
    overlay->pauseButton = IconButton(*rect, "Pause", {1.0f, 1.0f}, {-40.0f, -190.0f}, iconPause);
    overlay->pauseButton->gameObject().SetActive(false);
    overlay->backButton = IconButton(*rect, "Back", {0.0f, 1.0f}, {40.0f, -190.0f}, iconBack);
    overlay->backButton->gameObject().SetActive(false);
    return overlay;
}

// Needs a manager that CreateRoot has made. With no manager, no version text or an expired first
// handle it returns at once and leaves the fields of debugMode untouched.
void UIFactory::PlaceDebugMode(DebugMode& debugMode) {
    UIManager* manager = UIManager::instance();
    if (manager == nullptr || manager->versionBuildTexts.empty() || !manager->versionBuildTexts.front()) return;
    engine::Text* version = manager->versionBuildTexts.front().Get();
    // The version text doubles as the button: DebugMode receives it and decides what the presses
    // do.
    auto* taps = version->gameObject().AddComponent<engine::Button>();
    // The text stops no press itself: a clear rectangle under it does.
    RectTransform* area = Child("TapArea", *RectTransform::Of(&version->gameObject()));
    area->Stretch();
    area->transform().SetAsFirstSibling();
    // Fully transparent but with raycast on: alpha does not matter for presses, so the area
    // catches them without being seen.
    taps->targetGraphic = Plain(*area, {0.0f, 0.0f, 0.0f, 0.0f}, true);
    debugMode.buttonDebugModeButton = taps;

    RectTransform* root = RectTransform::Of(&manager->gameObject());
    RectTransform* panel = Placed("DebugPanel", *root, {0.5f, 0.0f}, {1040.0f, 620.0f}, {0.0f, 90.0f});
    Sliced(*panel, UIArt::Panel(), {0.0f, 0.0f, 0.0f, 0.75f})->raycastTarget = false;
    RectTransform* log = Child("Log", *panel);
    log->SetAnchorMin({0.0f, 0.0f});
    log->SetAnchorMax({1.0f, 1.0f});
    // Insets the log in the 1040 by 620 panel to 980 by 440. Moved down by 60 around a centred
    // pivot, it leaves 150 free at the top, where the button row ends at 20 + 110 = 130, and 30 at
    // the bottom.
    log->SetSizeDelta({-60.0f, -180.0f});
    log->SetAnchoredPosition({0.0f, -60.0f});
    debugMode.textLog = Label(*log, 26, engine::TextAnchor::UpperLeft, {0.85f, 1.0f, 0.85f, 1.0f});
    RectTransform* buttons = Placed("Buttons", *panel, {0.5f, 1.0f}, {980.0f, 110.0f}, {0.0f, -20.0f});
    auto* row = buttons->gameObject().AddComponent<engine::HorizontalLayoutGroup>();
    row->spacing = 24.0f;
    row->childForceExpandHeight = false;
    engine::Text* sendLabel = nullptr;
    // Only handed over here; no listener is added to it, unlike the AutoPlay button below.
    debugMode.sendDebugButton = MakeButton(*buttons, "SendLog", UIArt::secondColor, sendLabel);
    sendLabel->gameObject().AddComponent<UILocalizedText>()->SetKey("base_SendLog");
    engine::Text* autoLabel = nullptr;
    engine::Button* autoPlay = MakeButton(*buttons, "AutoPlay", UIArt::accentColor, autoLabel);
    autoLabel->gameObject().AddComponent<UILocalizedText>()->SetKey("base_AutoPlay");
    // debugMode is passed as the owner of the listener; the callback itself captures nothing and
    // calls a static function.
    autoPlay->onClick.Add(debugMode, [] { DebugMode::SwitchAutoPlay(); });
    debugMode.debugGroup.emplace_back(&panel->gameObject());
    // Follows the current state of the mode, so the panel is already open if the mode was switched
    // on before this call.
    panel->gameObject().SetActive(DebugMode::isDebugMode);
}

// The order sets what covers what: the loading screen lies lowest, then the play overlay, then the
// message box, and toasts lie above them all.
UIManager* UIFactory::BuildGame() {
    UIManager* manager = CreateRoot();
    RectTransform* root = RectTransform::Of(&manager->gameObject());
    CreateLoadGame(*root);
    CreateInGame(*root);
    CreateMessageBox(*root);
    CreateToast(*root);
    return manager;
}

// Makes only the canvas, the manager and the version text. Screens are added by the callers, under
// the rectangle of the manager's object, which is also its uiContainer.
UIManager* UIFactory::CreateRoot() {
    engine::GameObject* root = engine::GameObject::Create("UI");
    auto* rect = root->AddComponent<RectTransform>();
    auto* canvas = root->AddComponent<engine::Canvas>();
    // Portrait phones match the width; wider windows keep the whole height.
    canvas->matchWidthOrHeight = 0.5f;
    canvas->sortingOrder = 0;
    auto* manager = root->AddComponent<UIManager>();
    manager->uiContainer = rect;
    // The build version in the lower corner, as on the phone builds.
    RectTransform* version = Child("Version", *rect);
    version->SetAnchorMin(glm::vec2(1.0f, 0.0f));
    version->SetAnchorMax(glm::vec2(1.0f, 0.0f));
    version->SetPivot(glm::vec2(1.0f, 0.0f));
    version->SetSizeDelta({600.0f, 48.0f});
    // Anchor and pivot are both the lower right corner, so the text ends 24 units from the right
    // edge and 16 above the bottom.
    version->SetAnchoredPosition({-24.0f, 16.0f});
    engine::Text* versionText = Label(*version, 26, engine::TextAnchor::LowerRight, {1.0f, 1.0f, 1.0f, 0.55f});
    // PlaceDebugMode turns the first entry of this list into its button, so this text has to stay
    // in front.
    manager->versionBuildTexts.emplace_back(versionText);
    return manager;
}

UIToast* UIFactory::CreateToast(RectTransform& root) {
    RectTransform* main = Child("UIToast", root);
    main->Stretch();
    auto* toast = main->gameObject().AddComponent<UIToast>();
    toast->mainTransform = main;

    // Full-screen input blocker of loading toasts: drawn clear, stops presses.
    RectTransform* blocker = Child("DeActive", *main);
    blocker->Stretch();
    blocker->gameObject().AddComponent<engine::Image>()->color = {0.0f, 0.0f, 0.0f, 0.0f};
    toast->deActive = &blocker->gameObject();

    // Where the panel waits, above the top edge.
    RectTransform* start = Child("StartPos", *main);
    start->SetAnchorMin(glm::vec2(0.5f, 1.0f));
    start->SetAnchorMax(glm::vec2(0.5f, 1.0f));
    start->SetPivot(glm::vec2(0.5f, 1.0f));
    // Only a marker with nothing to draw. It shares anchors and pivot with Content, so the two
    // positions can be compared directly: 320 here against 0 at rest. A panel taller than 320
    // would still reach into view from here.
    start->SetAnchoredPosition({0.0f, 320.0f});
    toast->contentStartPos = start;

    // Created after the blocker and so above it: the panel can still be pressed while the blocker
    // stops everything else.
    RectTransform* panel = Child("Content", *main);
    panel->SetAnchorMin(glm::vec2(0.5f, 1.0f));
    panel->SetAnchorMax(glm::vec2(0.5f, 1.0f));
    panel->SetPivot(glm::vec2(0.5f, 1.0f));
    panel->SetSizeDelta({980.0f, 150.0f});
    panel->SetAnchoredPosition({0.0f, 0.0f});
    toast->contentTransform = panel;
    engine::Image* back = Sliced(*panel, UIArt::Panel(), UIArt::panelColor);
    toast->contents = panel->gameObject().AddComponent<engine::CanvasGroup>();
    auto* row = panel->gameObject().AddComponent<engine::HorizontalLayoutGroup>();
    row->padding = {40.0f, 40.0f, 96.0f, 24.0f};
    row->spacing = 28.0f;
    row->childAlignment = engine::TextAnchor::MiddleLeft;
    row->childForceExpandWidth = false;
    row->childForceExpandHeight = false;
    toast->horizontalLayout = row;
    auto* fitter = panel->gameObject().AddComponent<engine::ContentSizeFitter>();
    // Replaces the height of 150 set above with one that follows the content: the icon alone gives
    // 72 + 96 + 24 = 192, and a longer message makes the panel taller. The width stays at 980.
    fitter->verticalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
    auto* close = panel->gameObject().AddComponent<engine::Button>();
    // The whole panel is the close button, with its background as the graphic that takes the
    // press.
    close->targetGraphic = back;
    toast->closeButton = close;

    RectTransform* icon = Child("Icon", *panel);
    auto* iconSize = icon->gameObject().AddComponent<engine::LayoutElement>();
    iconSize->preferredWidth = iconSize->preferredHeight = 72.0f;
    auto* iconImage = icon->gameObject().AddComponent<engine::Image>();
    iconImage->color = UIArt::secondColor;
    iconImage->preserveAspect = true;
    iconImage->raycastTarget = false;
    toast->iconImage = iconImage;
    // Taken once and kept on the toast, so changing the kind of toast only swaps a sprite. The
    // default icon size of 72 matches the layout size above. An icon missing from the font is
    // stored as null.
    toast->iconLoading = UIArt::Icon(UIArt::iconLoading);
    toast->iconNotification = UIArt::Icon(UIArt::iconInfo);
    toast->iconError = UIArt::Icon(UIArt::iconError);
    toast->iconUnlock = UIArt::Icon(UIArt::iconUnlock);
    toast->iconTip = UIArt::Icon(UIArt::iconTip);
    iconImage->sprite = toast->iconNotification;

    RectTransform* message = Child("Message", *panel);
    auto* messageSize = message->gameObject().AddComponent<engine::LayoutElement>();
    // Fills the row exactly: 40 padding, 72 icon, 28 spacing, 800 text and 40 padding make the
    // panel's 980. A change to any of these has to be balanced here.
    messageSize->preferredWidth = 800.0f;
    toast->message = Label(*message, 42, engine::TextAnchor::MiddleLeft);
    // The panel sits just under the top edge once it has slid in.
    panel->gameObject().SetActive(false);
    return toast;
}

PopupMes* UIFactory::CreateMessageBox(RectTransform& root) {
    RectTransform* rect = Child("PopupMes", root);
    rect->Stretch();
    // The dimmed backdrop fades in, then the box rises from the bottom.
    rect->gameObject().AddComponent<engine::Image>()->color = UIArt::dimColor;
    auto* anim = rect->gameObject().AddComponent<UIAnimation>();
    // Makes the animation of the whole object join the popup registry when it first plays. The
    // box's own animation below keeps None, since it is a part of the popup and not a second one.
    anim->navigation = UIAnimation::NavigationType::Popup;
    anim->animationIn = UIAnimation::Type::FadeIn;
    anim->animationOut = UIAnimation::Type::FadeOut;
    anim->timeAnimationIn = 0.15f;
    anim->timeAnimationOut = 0.2f;

    RectTransform* box = Child("Box", *rect);
    // Only the width lasts, because the fitter below sets the height from the title, message and
    // buttons. With 56 of padding on each side, 788 units remain for the content.
    box->SetSizeDelta({900.0f, 600.0f});
    auto* slide = box->gameObject().AddComponent<UIAnimation>();
    slide->animationIn = UIAnimation::Type::SlideIn;
    slide->animationOut = UIAnimation::Type::SlideOut;
    // The same edge for both directions, so the box leaves the way it came.
    slide->startPos = slide->endPos = UIAnimation::MovePosition::BottomScreenEdge;
    slide->timeAnimationIn = 0.25f;
    slide->timeAnimationOut = 0.175f;
    Sliced(*box, UIArt::Panel(), UIArt::panelColor);
    auto* column = box->gameObject().AddComponent<engine::VerticalLayoutGroup>();
    column->padding = {56.0f, 56.0f, 56.0f, 56.0f};
    column->spacing = 36.0f;
    column->childForceExpandHeight = false;
    auto* fitter = box->gameObject().AddComponent<engine::ContentSizeFitter>();
    fitter->verticalFit = engine::ContentSizeFitter::FitMode::PreferredSize;

    auto* mes = rect->gameObject().AddComponent<PopupMes>();
    mes->anim = anim;
    RectTransform* title = Child("Title", *box);
    mes->titleLabel = Label(*title, 60, engine::TextAnchor::MiddleCenter, UIArt::accentColor);
    RectTransform* message = Child("Message", *box);
    mes->messageLabel = Label(*message, 44, engine::TextAnchor::MiddleCenter);
    RectTransform* buttons = Child("Buttons", *box);
    auto* row = buttons->gameObject().AddComponent<engine::HorizontalLayoutGroup>();
    row->spacing = 36.0f;
    row->childForceExpandHeight = false;
    engine::Text* confirmLabel = nullptr;
    engine::Text* cancelLabel = nullptr;
    // The buttons have equal flexible widths: when both are shown they share 788 - 36 = 752 units,
    // 376 each.
    mes->confirmButton = MakeButton(*buttons, "Confirm", UIArt::accentColor, confirmLabel);
    mes->confirmButtonContent = confirmLabel;
    // Darkens red, green and blue to 70 percent and keeps alpha at 1: (0.24, 0.80, 0.95) becomes
    // (0.168, 0.56, 0.665), so Cancel stands back behind Confirm.
    mes->cancelButton = MakeButton(*buttons, "Cancel", UIArt::secondColor * glm::vec4(0.7f, 0.7f, 0.7f, 1.0f), cancelLabel);
    mes->cancelButtonContent = cancelLabel;
    return mes;
}

// The interface without the game's screens: messages and toasts work, but there is no loading
// screen or play overlay. It makes its own root, so it is used in place of BuildGame, not after
// it.
UIManager* UIFactory::Build() {
    UIManager* manager = CreateRoot();
    RectTransform* root = RectTransform::Of(&manager->gameObject());
    CreateMessageBox(*root);
    CreateToast(*root);
    return manager;
}
