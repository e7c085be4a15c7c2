/*
 * Shows one banner at a time and takes it away when its time is up. The static show calls look up
 * the instance and pass to the member Show, which picks icon and sound, slides the panel in or
 * cross-fades the text if a toast is already out, and starts the AutoHide routine. The remaining
 * time, the type and the status are static and shared: Hide sets the time to zero, and the running
 * routine sees that and slides the panel out. Status goes from IsHide through IsAnimationShow to
 * IsShow, and returns to IsHide once the panel is gone.
 */
#include "ui/UIToast.h"

#include "platform/engine/FieldVisitor.h"
#include "content/SoundManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/StaticReset.h"
#include "platform/engine/Time.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTween.h"
#include "ui/TransformExtend.h"
#include "ui/UIManager.h"

#include <array>
#include <utility>

float UIToast::elapsedTime = 0.0f;
ToastType UIToast::toastType = ToastType::Loading;
UIAnimStatus UIToast::Status = UIAnimStatus::IsHide;

namespace {
// Seconds on screen for the fixed-time types; a loading toast gets its time from the caller.
constexpr float NoticeSeconds = 3.0f;
constexpr float ErrorSeconds = 5.0f;
constexpr float UnlockSeconds = 5.0f;
// One half of a cross-fade: out and in again take 0.15 s each, 0.3 s together.
constexpr float FadeSeconds = 0.15f;
constexpr float SlideSeconds = 0.125f;
constexpr float SlideDelay = 0.05f;

const engine::StaticReset::Entry resetStatics{&UIToast::ResetStatics};

// A string of blanks only gives "". Otherwise the end is sure to be found: "  hi \n" has begin 2
// and end 3, so two characters are kept.
std::string Trim(const std::string& s) {
    const auto begin = s.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) return "";
    const auto end = s.find_last_not_of(" \t\r\n");
    return s.substr(begin, end - begin + 1);
}

// The search resumes behind the inserted text, so a replacement is never matched again. The
// pattern must not be empty, or the loop would not end.
std::string ReplaceAll(std::string s, const std::string& from, const std::string& to) {
    for (auto at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
    return s;
}

UIToast* Require() {
    UIToast* self = UIToast::instance();
    // Two blanks: the line the callers and their logs know.
    if (self == nullptr) engine::Log::Warning("", "[UIToast]  instance NULL");
    return self;
}

}  // namespace

void UIToast::ResetStatics() {
    elapsedTime = 0.0f;
    toastType = ToastType::Loading;
    Status = UIAnimStatus::IsHide;
}

void UIToast::OnCreated() { SetInstance(this); }

void UIToast::OnFirstFrame() {
    const engine::Handle<UIToast> self(this);
    // The handler captures a handle, not the raw pointer, and does nothing once the toast is gone.
    // It calls Hide, not Close, so the button ends loading toasts too.
    if (engine::Button* close = closeButton.Get()) close->onClick.AddForever([self] {
        if (self) UIToast::Hide(true);
    });
    // A toast shown before the start keeps its panel.
    if (Status != UIAnimStatus::IsHide) return;
    // With no toast on show, input starts free and the panel inactive; SlideIn activates it again.
    SetBlocker(false);
    if (engine::RectTransform* panel = contentTransform.Get()) panel->gameObject().SetActive(false);
    if (engine::RectTransform* root = mainTransform.Get()) root->SetAnchoredPosition(UIManager::startAnchoredPosition2D);
}

void UIToast::ShowLoading(const std::string& mes, float timeAutoHide, Icon icon) {
    Show(mes, std::move(icon), ToastType::Loading, timeAutoHide);
}

void UIToast::ShowNotice(const std::string& mes) { Show(mes, nullptr, ToastType::Notification, NoticeSeconds); }

void UIToast::ShowError(const std::string& mes) { Show(mes, nullptr, ToastType::Error, ErrorSeconds); }

void UIToast::ShowUnlock(const std::string& mes, Icon sprite) {
    Show(mes, std::move(sprite), ToastType::Unlock, UnlockSeconds);
}

// The empty sound name leaves the choice of sound to the member Show. Without an instance the
// request is logged and dropped.
void UIToast::Show(const std::string& mes, Icon icon, ToastType type, float timeAutoHide) {
    if (UIToast* self = Require()) self->Show(mes, type, timeAutoHide, std::move(icon), "");
}

// The icons belong to the instance, so these getters give null while there is none.
UIToast::Icon UIToast::IconNotification() { return instance() ? instance()->iconNotification : nullptr; }
UIToast::Icon UIToast::IconError() { return instance() ? instance()->iconError : nullptr; }
UIToast::Icon UIToast::IconUnlock() { return instance() ? instance()->iconUnlock : nullptr; }
UIToast::Icon UIToast::IconTip() { return instance() ? instance()->iconTip : nullptr; }

std::string UIToast::SplitLines(const std::string& mes, int maxLength) {
    // The length is in bytes, so accented or non-Latin text reaches the limit with fewer visible
    // characters.
    if (static_cast<int>(mes.size()) <= maxLength) return mes;
    // Longer patterns come before those they contain: "... " also holds ". ", and "...! " also
    // holds "! ". With a limit of 20, "Oops... Don't do that! Touching...!" breaks after "Oops..."
    // only, since the first match ends the search; at 35 bytes it stays whole under the default
    // 36.
    static const std::array<std::pair<const char*, const char*>, 5> patterns{{
        {"...! ", "...!\n"}, {"... ", "...\n"}, {". ", ".\n"}, {"!? ", "!?\n"}, {"! ", "!\n"}}};
    for (const auto& [from, to] : patterns)
        if (mes.find(from) != std::string::npos) return ReplaceAll(mes, from, to);
    return mes;
}

// Type and time are set before the check for a repeated message, so a repeat renews them without a
// new animation. Any other message stops the old routine and starts a fresh one.
void UIToast::Show(const std::string& mes, ToastType type, float timeAutoHide, Icon icon, const std::string& soundEffect) {
    toastType = type;
    const std::string split = SplitLines(mes, maxLengthToSplit);
    elapsedTime = timeAutoHide;
    std::string sound = soundEffect;
    if (engine::Image* image = iconImage.Get()) {
        // The default icon and the type's sound are chosen together, only when the caller gave no
        // icon.
        if (!icon) {
            switch (type) {
                case ToastType::Loading: icon = iconLoading; break;
                case ToastType::Notification:
                    icon = iconNotification;
                    // An unset notification sound keeps the caller's effect, while error and
                    // unlock replace it even with an empty name, which plays nothing.
                    if (!soundNotification.empty()) sound = soundNotification;
                    break;
                case ToastType::Error:
                    icon = iconError;
                    sound = soundError;
                    break;
                case ToastType::Unlock:
                    icon = iconUnlock;
                    sound = soundUnlock;
                    break;
            }
        }
        // With no icon at all the image keeps its previous sprite.
        if (icon) image->sprite = icon;
    }
    if (!sound.empty()) SoundManager::Play(sound);
    engine::Log::InfoF("UIToast", "{}: {}", ToString(type), mes);
    const std::string trimmed = Trim(split);
    // Kept apart from text, which a cross-fade changes only after its fade-out.
    requested = trimmed;
    if (Status == UIAnimStatus::IsShow && text == trimmed) {
        // The same message again: it stays where it is, the time starts over.
        return;
    }
    // The old count-down must stop first: two routines would both subtract from the shared time,
    // and the toast would leave early.
    StopAllRoutines();
    countdownStarted = false;
    if (Status != UIAnimStatus::IsHide) CrossFade(trimmed);
    else SlideIn(trimmed);
    StartAutoHide(true);
    SetBlocker(type == ToastType::Loading);
}

void UIToast::WriteMessage(const std::string& value) {
    text = value;
    if (engine::Text* label = message.Get()) label->text = value;
}

void UIToast::ShowLabel(bool visible) {
    if (engine::Text* label = message.Get()) label->SetEnabled(visible);
    if (engine::HorizontalLayoutGroup* layout = horizontalLayout.Get()) layout->SetEnabled(visible && !text.empty());
}

void UIToast::RefreshLayout() {
    if (engine::RectTransform* panel = contentTransform.Get()) TransformExtend::RefreshContentFitter(panel);
}

// Fades the contents out, swaps the text while it is invisible, then fades in; an empty message
// stays at alpha 0. Without a canvas group the text is swapped at once.
void UIToast::CrossFade(const std::string& value) {
    engine::CanvasGroup* group = contents.Get();
    if (group == nullptr) {
        WriteMessage(value);
        return;
    }
    engine::TweenManager::Kill(group, true);
    const engine::Handle<UIToast> self(this);
    engine::UiTween::Fade(*group, 0.0f, FadeSeconds).SetUnscaled().OnComplete([self, value] {
        UIToast* toast = self.Get();
        engine::CanvasGroup* g = toast ? toast->contents.Get() : nullptr;
        if (g == nullptr) return;
        toast->WriteMessage(value);
        // The label is off while the layout is refreshed; settle turns it on again when the
        // fade-in starts.
        toast->ShowLabel(false);
        toast->RefreshLayout();
        auto settle = [self] {
            if (UIToast* t = self.Get()) t->ShowLabel(!t->text.empty());
        };
        engine::UiTween::Fade(*g, value.empty() ? 0.0f : 1.0f, FadeSeconds).SetUnscaled().OnStart(settle).OnComplete(settle);
    });
}

// Places the panel at its start position and moves it to the shown one. After 0.05 s delay and
// 0.125 s of movement Status becomes IsShow; without a panel it does so at once.
void UIToast::SlideIn(const std::string& value) {
    Status = UIAnimStatus::IsAnimationShow;
    WriteMessage(value);
    engine::RectTransform* panel = contentTransform.Get();
    if (panel == nullptr) {
        Status = UIAnimStatus::IsShow;
        return;
    }
    panel->gameObject().SetActive(true);
    engine::TweenManager::Kill(&panel->gameObject(), true);
    ShowLabel(false);
    RefreshLayout();
    if (const engine::RectTransform* start = contentStartPos.Get()) panel->SetAnchoredPosition(start->anchoredPosition());
    const engine::Handle<UIToast> self(this);
    // Runs at both ends of the slide and reads the text afresh, so a message changed meanwhile
    // still gets the right alpha and label state.
    auto settle = [self] {
        UIToast* toast = self.Get();
        if (toast == nullptr) return;
        if (engine::CanvasGroup* g = toast->contents.Get()) g->alpha = toast->text.empty() ? 0.0f : 1.0f;
        toast->ShowLabel(!toast->text.empty());
    };
    engine::UiTween::AnchorPos(*panel, UIManager::startAnchoredPosition2D, SlideSeconds)
        .SetDelay(SlideDelay)
        .SetUnscaled()
        .OnStart(settle)
        .OnComplete([self, settle] {
            settle();
            if (self) Status = UIAnimStatus::IsShow;
        });
}

void UIToast::SetBlocker(bool on) {
    // The flag is kept even without a blocker object, so BlockerActive still answers.
    blocker = on;
    if (engine::GameObject* block = deActive.Get()) block->SetActive(on);
}

void UIToast::StartAutoHide(bool active) {
    countdownStarted = true;
    autoHide = StartRoutine(AutoHide(active));
}

// Counts the shared time down frame by frame, then slides the panel out. The blocker ends up as
// the opposite of active: true frees the input, false holds it.
engine::Routine UIToast::AutoHide(bool active) {
    while (elapsedTime > 0.0f) {
        // A loading toast holds the input blocker: it runs out in real time so
        // that a pause or an ad (time scale 0) never locks the player out.
        elapsedTime -= toastType == ToastType::Loading ? engine::Time::unscaledDeltaTime() : engine::Time::deltaTime();
        co_await engine::NextFrame();
    }
    SetBlocker(!active);
    engine::RectTransform* panel = contentTransform.Get();
    const engine::Handle<UIToast> self(this);
    auto gone = [self] {
        UIToast* toast = self.Get();
        if (toast == nullptr) return;
        toast->WriteMessage("");
        toast->requested.clear();
        Status = UIAnimStatus::IsHide;
        if (engine::RectTransform* p = toast->contentTransform.Get()) p->gameObject().SetActive(false);
    };
    // An inactive or absent panel has nothing to animate, so the state is cleared directly.
    if (panel == nullptr || !panel->gameObject().activeInHierarchy()) {
        gone();
        co_return;
    }
    engine::TweenManager::Kill(&panel->gameObject(), false);
    // Without a start position the panel stays in place, yet the tween still runs and clears the
    // state when it completes.
    const glm::vec2 away = contentStartPos.Get() ? contentStartPos->anchoredPosition() : panel->anchoredPosition();
    engine::UiTween::AnchorPos(*panel, away, SlideSeconds).SetUnscaled().OnComplete(gone);
}

void UIToast::Hide(bool active) {
    elapsedTime = 0.0f;
    UIToast* self = instance();
    if (self == nullptr) return;
    // The waited-for work is done: input is free at once, not a frame later.
    if (active) self->SetBlocker(false);
    // A count-down already started notices the zero time by itself; a second one is needed only if
    // no toast has started one yet.
    if (!self->countdownStarted) self->StartAutoHide(active);
}

void UIToast::Close() {
    if (toastType != ToastType::Loading) Hide(true);
}

void UIToast::Test() {
    static const std::array<const char*, 7> samples{"With music we are the one!", "Let's the music!", "Let's the music!", "",
                                                   "Got music!?", "Touching heaven on frequency!",
                                                   "Oops... Don't do that! Touching...!"};
    // The index is a public field, so it is checked before use; after the last sample, (6 + 1) % 7
    // returns to 0.
    if (indexTest < 0 || indexTest >= static_cast<int>(samples.size())) indexTest = 0;
    Show(samples[static_cast<std::size_t>(indexTest)]);
    indexTest = (indexTest + 1) % static_cast<int>(samples.size());
}

// The message counts as shown until the slide-out has finished, because Status changes only then.
std::string UIToast::CurrentText() {
    const UIToast* self = instance();
    return self && Status != UIAnimStatus::IsHide ? self->requested : std::string();
}

bool UIToast::BlockerActive() {
    const UIToast* self = instance();
    return self != nullptr && self->blocker;
}

void UIToast::Visit(engine::FieldVisitor& v) {
    v("mainTransform", mainTransform), v("contentTransform", contentTransform);
    v("contentStartPos", contentStartPos), v("contents", contents), v("horizontalLayout", horizontalLayout);
    v("closeButton", closeButton), v("message", message), v("deActive", deActive), v("iconImage", iconImage);
}
