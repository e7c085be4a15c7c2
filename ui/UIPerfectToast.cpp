/*
 * Shows one word at a time in a label, popping it to full size, letting it drift by maxTranY and
 * fading it out. Show either starts Play at once or schedules it for the moment the current word
 * is due to end, which Play records in busyUntil on the unscaled clock. When the fade ends the
 * label's text is cleared, and that is what shownText reports as no word.
 */
#include "ui/UIPerfectToast.h"

#include "platform/engine/FieldVisitor.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTween.h"

#include <algorithm>
#include <cctype>

namespace {
constexpr float PopSeconds = 0.15f;
constexpr float FadeSeconds = 0.3f;
}  // namespace

// Show calls this for each word, so a missing reference is logged once and then refused quietly.
// The resting height is read a single time because Play moves the rectangle afterwards.
bool UIPerfectToast::Prepare() {
    if (ready) return true;
    const char* missing = !textMes ? "textMes" : !textMesLayoutRect ? "textMesLayoutRect" : nullptr;
    if (missing != nullptr) {
        if (!reported) engine::Log::Error("", std::string("[PerfectToast] ") + missing + " NULL");
        reported = true;
        return false;
    }
    textColor = textMes->color;
    textMes->text.clear();
    beginTranY = textMesLayoutRect->anchoredPosition().y;
    ready = true;
    return true;
}

std::string UIPerfectToast::shownText() const { return textMes ? textMes->text : std::string(); }

void UIPerfectToast::Show(const std::string& mes) { Show(mes, DefaultSeconds, false, textColor); }

void UIPerfectToast::Show(const std::string& mes, float timeAutoHide, bool waitAnimation, glm::vec4 color) {
    if (!Prepare()) return;
    const double now = engine::Time::unscaledTime();
    if (waitAnimation && now < busyUntil) {
        const engine::Handle<UIPerfectToast> self(this);
        engine::TweenManager::DelayedCall(static_cast<float>(busyUntil - now), [self, mes, timeAutoHide, color] {
            if (UIPerfectToast* me = self.Get()) me->Play(mes, timeAutoHide, color);
        }, true).SetTarget(this);
        // The delayed call targets the toast itself, not the label or its object, so the kills in
        // Play leave a waiting word alone.
        return;
    }
    Play(mes, timeAutoHide, color);
}

void UIPerfectToast::Play(const std::string& mes, float timeAutoHide, glm::vec4 color) {
    engine::Text& label = *textMes;
    engine::RectTransform& rect = *textMesLayoutRect;
    // An earlier word's fade would otherwise run on and blank the new one.
    engine::TweenManager::Kill(&label);
    engine::TweenManager::Kill(&rect.gameObject());
    label.text = mes;
    if (mes.empty()) {
        busyUntil = 0.0;
        return;
    }
    const float hold = std::max(timeAutoHide, PopSeconds);
    // The default 0.8 s gives 0.8 + 0.3 = 1.1 s busy; a time of 0 is raised to the pop's 0.15 s,
    // giving 0.45 s.
    busyUntil = engine::Time::unscaledTime() + hold + FadeSeconds;
    label.color = color;
    rect.SetAnchoredPosition({rect.anchoredPosition().x, beginTranY});
    // Zoom: the word comes from further off; Scale: it pulses in place.
    const float from = type == UIAnimType::Zoom ? 0.4f : 1.3f;
    rect.transform().SetLocalScale(glm::vec3(from));
    engine::UiTween::Scale(rect.gameObject(), 1.0f, PopSeconds).SetEase(engine::Ease::OutBack);
    engine::UiTween::AnchorPos(rect, {rect.anchoredPosition().x, beginTranY + maxTranY}, hold + FadeSeconds);
    const engine::Handle<engine::Text> text(&label);
    engine::UiTween::Fade(label, 0.0f, FadeSeconds).SetDelay(hold).OnComplete([text] {
        if (engine::Text* t = text.Get()) t->text.clear();
    });
}

void UIPerfectToast::Visit(engine::FieldVisitor& v) {
    v("textMes", textMes), v("textMesLayoutRect", textMesLayoutRect);
}
