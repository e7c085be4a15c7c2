/*
 * Shows and hides interface elements by sliding or fading them, and offers static tweens for
 * scale, depth, alpha, shake and counting numbers. Show and Hide start a routine that waits until
 * the element is still, sets its animating status and calls Play, which registers it with
 * UIManager and starts the tween. When that tween ends, FinishShow plays the child animations and
 * then settles the status, while FinishHide settles it at once and switches the object off. Tweens
 * and routines hold handles, as an element can be destroyed while they run.
 */
#include "ui/UIAnimation.h"

#include "platform/engine/FieldVisitor.h"

#include "content/SoundManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTween.h"
#include "ui/ComponentExtend.h"
#include "ui/UIManager.h"
#include "ui/UITextNumber.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <utility>

namespace {

using engine::Ease;
using engine::TweenManager;
using engine::UiTween;

// Register runs on every play, so the same element comes here many times; the search keeps it in
// the list once.
void AddOnce(std::vector<engine::Handle<UIAnimation>>& list, UIAnimation* element) {
    const engine::Handle<UIAnimation> handle(element);
    if (std::find(list.begin(), list.end(), handle) == list.end()) list.push_back(handle);
}

// A registered screen or popup of the same navigation that is animating in.
bool ShowBlocked(const UIAnimation& element) {
    // The element itself is among those checked, so a second Show of a screen or popup that is
    // still animating in is dropped too. OtherList is not searched.
    for (const auto* list : {&UIManager::ScreenList, &UIManager::PopupList}) {
        for (const engine::Handle<UIAnimation>& entry : *list) {
            const UIAnimation* other = entry.Get();
            if (other != nullptr && other->navigation == element.navigation &&
                other->status == UIAnimStatus::IsAnimationShow)
                return true;
        }
    }
    return false;
}

// Longest a show of the element and its cascade can take.
float ShowSpan(const UIAnimation& element, int depth = 0) {
    // Siblings play side by side, so only the longest counts; they start after the parent is in,
    // so their time is added to its own. An element with 0.3 in and 0.1 delay over children of 0.5
    // and 0.2 gives 0.9.
    float children = 0.0f;
    // Bounds the recursion: the children of an element at depth 16 add nothing to the span.
    if (depth < 16) {
        for (engine::Transform* child : element.transform().children()) {
            const auto* anim = child->gameObject().GetComponent<UIAnimation>();
            if (anim && !anim->dontPlayWithParent) children = std::max(children, ShowSpan(*anim, depth + 1));
        }
    }
    return std::max(0.0f, element.timeAnimationIn) + std::max(0.0f, element.timeDelayIn) + children;
}

// Callbacks are optional here, and calling an empty std::function would throw.
void RunCallback(const UIAnimation::Callback& callback) {
    if (callback) callback();
}

}  // namespace

// Both are found when first needed, so a copy may start without them.
void UIAnimation::Visit(engine::FieldVisitor& v) {
    using Need = engine::FieldVisitor::Need;
    v("layoutRect", layoutRect, Need::Optional), v("alphaGroup", alphaGroup_, Need::Optional);
}

void UIAnimation::OnCreated() { layoutRect = engine::RectTransform::Of(&gameObject()); }

void UIAnimation::OnFirstFrame() {
    try {
        // A show asked for before the start keeps the element up.
        if (status == UIAnimStatus::IsHide) gameObject().SetActive(!hideAtStart);
        // Comes after the switch above, so an element that is hidden at the start can still
        // animate in.
        if (animationAtStart) Show();
    } catch (const std::exception& e) {
        engine::Log::Error("", "[UIAnimation] " + gameObject().name() + "!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!" + e.what());
    }
}

engine::RectTransform* UIAnimation::GetLayoutRect() {
    if (!layoutRect) layoutRect = ComponentExtend::Get<engine::RectTransform>(gameObject());
    return layoutRect.Get();
}

// Null when the object has no group. SlideIn checks for that, while the fades get theirs through
// ComponentExtend::Get.
engine::CanvasGroup* UIAnimation::alphaGroup() {
    if (!alphaGroup_) alphaGroup_ = gameObject().GetComponent<engine::CanvasGroup>();
    return alphaGroup_.Get();
}

void UIAnimation::Show(Callback onStart, Callback onCompleted, bool playback) {
    Show(std::move(onStart), std::move(onCompleted), nullptr, playback);
}

void UIAnimation::Show(Callback onStart, Callback onCompleted, Callback onHide, bool playback) {
    // Stored at once, before ShowAsync decides whether to play, and used up by the next
    // FinishHide. The overload without onHide stores an empty one and so drops a callback left
    // from an earlier show.
    onHideCompleted = std::move(onHide);
    UIManager::DoStartRoutine(ShowAsync(engine::Handle<UIAnimation>(this), playback, std::move(onStart),
                                        std::move(onCompleted)));
}

void UIAnimation::Hide(Callback onCompleted) {
    UIManager::DoStartRoutine(HideAsync(engine::Handle<UIAnimation>(this), std::move(onCompleted)));
}

// Static and with parameters by value: the coroutine keeps its own copies, since the caller's
// arguments are gone after the first wait. The element may be gone too, so the handle is read anew
// on every turn of the loop.
engine::Routine UIAnimation::ShowAsync(engine::Handle<UIAnimation> self, bool playback, Callback onStart,
                                       Callback onCompleted) {
    UIAnimation* element = self.Get();
    // Tested before the wait, so a blocked show is dropped rather than queued. An element that is
    // animating out does not block itself: its show waits for the hide to end and then plays.
    if (element == nullptr || ShowBlocked(*element)) co_return;
    while ((element = self.Get()) != nullptr && element->IsAnimation()) co_await engine::NextFrame();
    // Already up after the wait: nothing plays and neither callback runs.
    if (element == nullptr || element->status == UIAnimStatus::IsShow) co_return;
    // Set before Play, because ShowBlocked reads it to keep other shows of this navigation out
    // while the tween runs.
    element->SetStatus(UIAnimStatus::IsAnimationShow);
    element->Play(element->animationIn, playback, std::move(onStart), std::move(onCompleted), nullptr);
}

// Has no blocking test, unlike ShowAsync: a hide asked for during the show waits for it to end and
// then plays. On an element that is already hidden it ends without running onCompleted.
engine::Routine UIAnimation::HideAsync(engine::Handle<UIAnimation> self, Callback onCompleted) {
    UIAnimation* element = nullptr;
    while ((element = self.Get()) != nullptr && element->IsAnimation()) co_await engine::NextFrame();
    if (element == nullptr || element->status == UIAnimStatus::IsHide) co_return;
    element->SetStatus(UIAnimStatus::IsAnimationHide);
    element->Play(element->animationOut, false, nullptr, nullptr, std::move(onCompleted));
}

void UIAnimation::SetStatus(UIAnimStatus value) {
    // Listeners hear of changes only. The field is written before they are told, so a listener
    // that reads status sees the new value.
    if (value == status) return;
    status = value;
    OnStatusChanged.Invoke(value);
}

// Called for plays in both directions, so CurScreen and CurPopup point to the element of their
// kind that was played last.
void UIAnimation::Register() {
    switch (navigation) {
        case NavigationType::Screen:
            AddOnce(UIManager::ScreenList, this);
            UIManager::CurScreen = this;
            break;
        case NavigationType::Popup:
            AddOnce(UIManager::PopupList, this);
            UIManager::CurPopup = this;
            break;
        default: AddOnce(UIManager::OtherList, this); break;
    }
}

// Runs one animation. The in types use onStart and onShowCompleted, the out types onHideCompleted,
// and the callbacks that do not fit are ignored. The parameter onHideCompleted hides the field of
// the same name, which only FinishHide calls. The cascade also enters here directly, so a child's
// status is not set to an animating one first.
void UIAnimation::Play(Type type, bool playBack, Callback onStart, Callback onShowCompleted, Callback onHideCompleted) {
    try {
        Register();
        switch (type) {
            // Playback swaps the two ends: with startPos at the left edge and endPos at the right,
            // the element normally enters from the left and leaves to the right; played back, it
            // enters from the right.
            case Type::SlideIn: SlideIn(GetPosition(playBack ? endPos : startPos), std::move(onStart), std::move(onShowCompleted)); break;
            case Type::SlideOut: SlideOut(GetPosition(playBack ? startPos : endPos), std::move(onHideCompleted)); break;
            case Type::FadeIn: FadeIn(std::move(onStart), std::move(onShowCompleted)); break;
            case Type::FadeOut: FadeOut(std::move(onHideCompleted)); break;
            default: {
                engine::Log::Warning("UIAnimation", gameObject().name() + ": no animation, the state changes at once");
                // Without a tween nothing would settle the state and every later
                // show of this navigation would be dropped: change it at once.
                const bool hiding = status == UIAnimStatus::IsAnimationHide || onHideCompleted != nullptr;
                if (hiding) {
                    HideElements(nullptr);
                    FinishHide(onHideCompleted);
                } else {
                    gameObject().SetActive(true);
                    RunCallback(onStart);
                    m_StartEvent.Invoke();
                    FinishShow(onShowCompleted);
                }
                break;
            }
        }
    } catch (const std::exception& e) {
        // A failed play must not leave an animating status behind: the routines would wait on it
        // every frame and ShowBlocked would drop later shows of the navigation.
        SetStatus(UIAnimStatus::IsHide);
        engine::Log::Error("", std::string("[UIAnimaion] SlideIn: ") + (gameObject().activeInHierarchy() ? "False" : "True") +
                                   " " + gameObject().name() + " " + e.what());
    }
}

void UIAnimation::FinishShow(const Callback& onCompleted) {
    const engine::Handle<UIAnimation> self(this);
    // The status turns to IsShow only when the children have reported, so the navigation stays
    // blocked for the whole cascade. The handle is read again after the callback, which may have
    // destroyed the element.
    ShowElements([self, onCompleted] {
        UIAnimation* element = self.Get();
        if (element == nullptr) return;
        element->SetStatus(UIAnimStatus::IsShow);
        RunCallback(onCompleted);
        if ((element = self.Get()) != nullptr) element->m_ShowCompletedEvent.Invoke();
    });
}

void UIAnimation::FinishHide(const Callback& onCompleted) {
    const engine::Handle<UIAnimation> self(this);
    // Comes before the callbacks, so that one of them calling Show finds the element hidden and
    // not still animating. Each callback may also destroy the element, hence the repeated reads of
    // the handle.
    SetStatus(UIAnimStatus::IsHide);
    RunCallback(onCompleted);
    UIAnimation* element = self.Get();
    if (element == nullptr) return;
    element->m_HideCompletedEvent.Invoke();
    if ((element = self.Get()) == nullptr) return;
    // The field is emptied before the call. Emptying it afterwards would wipe out the callback of
    // a new Show made from inside this one.
    if (element->onHideCompleted) std::exchange(element->onHideCompleted, nullptr)();
    // A callback that showed the element again keeps it switched on.
    if ((element = self.Get()) != nullptr && element->status == UIAnimStatus::IsHide)
        element->gameObject().SetActive(!element->hideAtEnd);
}

void UIAnimation::SlideIn(glm::vec2 from, Callback onStart, Callback onCompleted) {
    engine::RectTransform* rect = GetLayoutRect();
    // An earlier fade out leaves alpha at 0, and the slide would then run unseen.
    if (engine::CanvasGroup* group = alphaGroup()) group->alpha = 1.0f;
    gameObject().SetActive(true);
    // Done before the position is set, so that anything the ended tweens write is replaced by
    // from.
    TweenManager::Complete(&gameObject());
    rect->SetAnchoredPosition(from);
    const engine::Handle<UIAnimation> self(this);
    // The resting place is one shared point held by UIManager. Unscaled time keeps the slide
    // moving while game time is slowed or stopped.
    UiTween::AnchorPos(*rect, UIManager::startAnchoredPosition2D, timeAnimationIn)
        .SetDelay(timeDelayIn)
        .SetEase(Ease::OutCubic)
        .SetUnscaled()
        .OnStart([self, onStart] {
            RunCallback(onStart);
            if (UIAnimation* element = self.Get()) element->m_StartEvent.Invoke();
        })
        .OnComplete([self, onCompleted] {
            if (UIAnimation* element = self.Get()) element->FinishShow(onCompleted);
        });
}

void UIAnimation::SlideOut(glm::vec2 to, Callback onCompleted) {
    engine::RectTransform* rect = GetLayoutRect();
    TweenManager::Kill(&gameObject(), true);
    const engine::Handle<UIAnimation> self(this);
    UiTween::AnchorPos(*rect, to, timeAnimationOut)
        .SetDelay(timeDelayOut)
        .SetEase(Ease::InCubic)
        .SetUnscaled()
        .OnComplete([self, onCompleted] {
            if (UIAnimation* element = self.Get()) element->FinishHide(onCompleted);
        });
    // The children leave together with the parent, whereas on a show they wait for it. Nothing
    // waits for them: FinishHide runs by this element's own delay and time.
    HideElements(nullptr);
}

void UIAnimation::FadeIn(Callback onStart, Callback onCompleted) {
    engine::CanvasGroup* group = ComponentExtend::Get<engine::CanvasGroup>(gameObject());
    alphaGroup_ = group;
    // Made transparent before the object is switched on, so that it can't appear at full strength
    // before the fade begins.
    group->alpha = 0.0f;
    gameObject().SetActive(true);
    // Fades are bound to the group and moves to the object, so both targets are cleared.
    TweenManager::Kill(group, true);
    TweenManager::Kill(&gameObject(), true);
    const engine::Handle<UIAnimation> self(this);
    const float time = timeAnimationIn;
    const float delay = timeDelayIn;
    // A move of zero length puts the element back at its resting place, which a slide may have
    // left, and only its completion starts the fade. Time and delay were copied above, so later
    // changes to the fields do not touch a fade under way.
    UiTween::AnchorPos(*GetLayoutRect(), UIManager::startAnchoredPosition2D, 0.0f)
        .SetUnscaled()
        .OnComplete([self, time, delay, onStart, onCompleted] {
            UIAnimation* element = self.Get();
            engine::CanvasGroup* g = element ? element->alphaGroup() : nullptr;
            if (g == nullptr) return;
            UiTween::Fade(*g, 1.0f, time)
                .SetDelay(delay)
                .SetEase(Ease::OutCubic)
                .SetUnscaled()
                .OnStart([self, onStart] {
                    RunCallback(onStart);
                    if (UIAnimation* e = self.Get()) e->m_StartEvent.Invoke();
                })
                .OnComplete([self, onCompleted] {
                    if (UIAnimation* e = self.Get()) e->FinishShow(onCompleted);
                });
        });
}

// Changes alpha only: the position stays, and tweens bound to the object rather than to the group
// are not stopped here.
void UIAnimation::FadeOut(Callback onCompleted) {
    engine::CanvasGroup* group = ComponentExtend::Get<engine::CanvasGroup>(gameObject());
    alphaGroup_ = group;
    TweenManager::Kill(group, true);
    const engine::Handle<UIAnimation> self(this);
    UiTween::Fade(*group, 0.0f, timeAnimationOut)
        .SetDelay(timeDelayOut)
        .SetEase(Ease::InCubic)
        .SetUnscaled()
        .OnComplete([self, onCompleted] {
            if (UIAnimation* element = self.Get()) element->FinishHide(onCompleted);
        });
    HideElements(nullptr);
}

std::vector<UIAnimation*> UIAnimation::CascadeChildren() const {
    std::vector<UIAnimation*> children;
    // Direct children only. Deeper levels follow because each child runs its own cascade when it
    // plays.
    for (engine::Transform* child : transform().children()) {
        auto* anim = child->gameObject().GetComponent<UIAnimation>();
        if (anim && !anim->dontPlayWithParent) children.push_back(anim);
    }
    return children;
}

void UIAnimation::ShowElements(Callback onCompleted) {
    const std::vector<UIAnimation*> children = CascadeChildren();
    // Without children the callback runs inside this call, so FinishShow settles the status at
    // once.
    if (children.empty()) {
        RunCallback(onCompleted);
        return;
    }
    // The last child reports; should it never complete (destroyed on the
    // way, a failed play), a deadline reports instead so that no navigation
    // stays blocked behind this element.
    auto done = std::make_shared<bool>(false);
    // Handed to both the last child and the deadline. Copies of a std::function copy their
    // captures, so the flag sits behind a shared pointer; a plain bool would let both run
    // onCompleted.
    Callback once = [done, onCompleted] {
        if (*done) return;
        *done = true;
        RunCallback(onCompleted);
    };
    // The longest child cascade plus half a second: spans of 0.4 and 0.9 put the deadline at 1.4
    // seconds, after a normal end.
    float span = 0.0f;
    for (const UIAnimation* child : children) span = std::max(span, ShowSpan(*child));
    TweenManager::DelayedCall(span + 0.5f, once, true);
    // Playing one child can run callbacks that destroy a sibling, so raw pointers are not kept
    // across the loop.
    std::vector<engine::Handle<UIAnimation>> handles(children.begin(), children.end());
    // All children start in the same pass, and only the last in child order carries the callback;
    // the others play without one.
    for (std::size_t i = 0; i < handles.size(); ++i) {
        if (UIAnimation* child = handles[i].Get())
            child->Play(child->animationIn, false, nullptr, i + 1 == handles.size() ? once : nullptr, nullptr);
    }
}

// Plays the children's out animations in one pass. There is no deadline as in ShowElements,
// because SlideOut, FadeOut and Play pass no callback and so wait for nothing.
void UIAnimation::HideElements(Callback onCompleted) {
    const std::vector<UIAnimation*> children = CascadeChildren();
    if (children.empty()) {
        RunCallback(onCompleted);
        return;
    }
    std::vector<engine::Handle<UIAnimation>> handles(children.begin(), children.end());
    for (std::size_t i = 0; i < handles.size(); ++i) {
        if (UIAnimation* child = handles[i].Get())
            child->Play(child->animationOut, false, nullptr, nullptr, i + 1 == handles.size() ? onCompleted : nullptr);
    }
}

glm::vec2 UIAnimation::GetPosition(MovePosition movePosition) { return GetPosition(*GetLayoutRect(), movePosition); }

// Works out the anchored position for a named place. The edges lie just outside the canvas, on the
// understanding that the element is anchored at the centre.
glm::vec2 UIAnimation::GetPosition(engine::RectTransform& rect, MovePosition movePosition) {
    try {
        engine::RectTransform* parent = rect.parentRect();
        if (parent == nullptr) parent = UIManager::UIContainer();
        // The canvas on the element itself, else the first under its topmost ancestor.
        const engine::Canvas* canvas = rect.gameObject().GetComponent<engine::Canvas>();
        if (canvas == nullptr) canvas = rect.transform().root().gameObject().GetComponentInChildren<engine::Canvas>(true);
        // A nested canvas may be smaller than the screen, so the size is taken from the root one.
        if (canvas != nullptr) canvas = engine::Canvas::RootCanvasOf(canvas->gameObject());
        const engine::RectTransform* canvasRect = canvas ? engine::RectTransform::Of(&canvas->gameObject()) : nullptr;
        // With no canvas the size is zero, and the edges then lie only the element's own share
        // from the centre.
        const glm::vec2 screen = canvasRect ? canvasRect->size() : glm::vec2(0.0f);
        const glm::vec2 own = rect.size();
        // Half the canvas plus the part of the element on the pivot's side. A canvas 1080 wide
        // with an element 1080 wide and pivot 0.5 gives 540 + 540 = 1080, so at -1080 its right
        // side just touches the left edge of the screen.
        const float x = screen.x * 0.5f + own.x * rect.pivot().x;
        const float y = screen.y * 0.5f + own.y * rect.pivot().y;
        switch (movePosition) {
            case MovePosition::ParentPosition: return parent ? parent->anchoredPosition() : glm::vec2(0.0f);
            case MovePosition::LocalPosition: return glm::vec2(0.0f);
            case MovePosition::TopScreenEdge: return {0.0f, y};
            case MovePosition::RightScreenEdge: return {x, 0.0f};
            case MovePosition::BottomScreenEdge: return {0.0f, -y};
            case MovePosition::LeftScreenEdge: return {-x, 0.0f};
        }
        engine::Log::Warning("",
                             "[UIAnimaion] This should not happen! DoMoveIn in UIAnimator went to the default setting!");
    } catch (const std::exception& e) {
        engine::Log::Error("", "[UIAnimaion] GetPosition: " + rect.gameObject().name() + " " + e.what());
    }
    // The answer for a value that matches no case and after an exception.
    return glm::vec2(0.0f);
}

// --- static tween operations (scaled time) ----------------------------------

namespace {

// Logs a null target under the operation's name. Callers return on true, so their onDone does not
// run.
bool Missing(const void* target, const char* what) {
    if (target != nullptr) return false;
    engine::Log::Error("", std::string("[UIAnimation] ") + what + ":  NULL");
    return true;
}

}  // namespace

// Scales to scaleTo in 35% of the time and, with autoRevese, back in the other 65%: 0.2 seconds
// split into 0.07 and 0.13. The way back ends at 1, whatever the scale was before.
void UIAnimation::DoScale(engine::GameObject* target, float scaleTo, float timeAnimation, float delayTime,
                          bool autoRevese) {
    if (Missing(target, "DoScale")) return;
    TweenManager::Kill(target);
    engine::TweenHandle out = UiTween::Scale(*target, scaleTo, timeAnimation * 0.35f).SetEase(Ease::InCubic);
    if (!autoRevese) return;
    const engine::Handle<engine::GameObject> h(target);
    out.SetDelay(delayTime).OnComplete([h, timeAnimation] {
        if (engine::GameObject* object = h.Get()) UiTween::Scale(*object, 1.0f, timeAnimation * 0.65f).SetEase(Ease::OutCubic);
    });
}

void UIAnimation::DoMoveZ(engine::GameObject* target, float from, float to, float timeAnimation, float delayTime,
                          bool autoRevese, Callback onDone) {
    if (Missing(target, "DoMoveZ")) return;
    TweenManager::Kill(target);
    glm::vec3 p = target->transform().localPosition();
    // Starts from the given depth and keeps x and y. The old tweens are killed first so that they
    // do not go on writing the position.
    p.z = from;
    target->transform().SetLocalPosition(p);
    if (!autoRevese) {
        UiTween::LocalMoveZ(*target, to, timeAnimation).SetEase(Ease::OutCubic).SetDelay(delayTime).OnComplete([onDone] {
            RunCallback(onDone);
        });
        return;
    }
    const engine::Handle<engine::GameObject> h(target);
    // Out in 70% of the time and back to from in 30%, so 1 second splits into 0.7 and 0.3. The
    // return tween is made only when the first ends and if the object still exists; onDone belongs
    // to the return.
    UiTween::LocalMoveZ(*target, to, timeAnimation * 0.7f)
        .SetEase(Ease::InCubic)
        .SetDelay(delayTime)
        .OnComplete([h, from, timeAnimation, onDone] {
            if (engine::GameObject* object = h.Get())
                UiTween::LocalMoveZ(*object, from, timeAnimation * 0.3f).SetEase(Ease::OutCubic).OnComplete([onDone] {
                    RunCallback(onDone);
                });
        });
}

void UIAnimation::DoRotateZ(engine::GameObject* target, float to, float timeAnimation, float delayTime, Callback onDone) {
    if (Missing(target, "DoRotateZ")) return;
    TweenManager::Kill(target);
    // The goal is (0, 0, to), so a tilt about x or y is turned back to zero as well.
    UiTween::Rotate(*target, {0.0f, 0.0f, to}, timeAnimation * 0.7f)
        .SetEase(Ease::InOutCubic)
        .SetDelay(delayTime)
        .OnComplete([onDone] { RunCallback(onDone); });
}

void UIAnimation::DoAlpha(engine::Graphic* image, float from, float to, float timeAnimation, float delayTime,
                          bool autoRevese, Callback onDone) {
    if (Missing(image, "DoAlpha")) return;
    // Bound to the graphic, not to its object: tweens that move or scale the object go on running.
    TweenManager::Kill(image);
    image->color.a = from;
    if (!autoRevese) {
        UiTween::Fade(*image, to, timeAnimation).SetEase(Ease::OutCubic).OnComplete([onDone] { RunCallback(onDone); });
        return;
    }
    const engine::Handle<engine::Graphic> h(image);
    UiTween::Fade(*image, to, timeAnimation * 0.7f)
        .SetEase(Ease::InCubic)
        .SetDelay(delayTime)
        .OnComplete([h, from, timeAnimation, onDone] {
            if (engine::Graphic* g = h.Get())
                UiTween::Fade(*g, from, timeAnimation * 0.3f).SetEase(Ease::OutCubic).OnComplete([onDone] { RunCallback(onDone); });
        });
}

void UIAnimation::DoShakeScreen(engine::GameObject* target, float timeAnimation, float strength, float timeDelay,
                                Callback onDone) {
    if (Missing(target, "DoShakeScreen")) return;
    // Existing tweens of the target are left alone, unlike in the operations above, so a shake can
    // run beside a move.
    UiTween::ShakePosition(*target, timeAnimation, strength, 10, 90.0f, true).SetDelay(timeDelay).OnComplete([onDone] {
        RunCallback(onDone);
    });
}

float UIAnimation::NumberTime(int endValue, float timeAnimationScale) {
    // The length follows the end value, not the distance counted. With a scale of 0.01, 10 gives
    // 0.1 and is raised to 0.25, 100 gives 1 second, and anything from 150 up takes 1.5.
    return std::clamp(static_cast<float>(endValue) * timeAnimationScale, 0.25f, 1.5f);
}

void UIAnimation::DoNumber(engine::Text* text, int startValue, int endValue, const std::string& fomat, Callback onDone) {
    DoNumber(text, startValue, endValue, fomat, 0.01f, "sfx_score_loop", "sfx_score_stop", std::move(onDone));
}

void UIAnimation::DoNumber(engine::Text* text, int startValue, int endValue, const std::string& fomat,
                           float timeAnimationScale, const std::string& soundCount, const std::string& soundCompleted,
                           Callback onDone) {
    if (Missing(text, "DoNumber")) return;
    text->text = std::to_string(startValue);
    const engine::Handle<engine::Text> h(text);
    // The last whole number written, shared because copies of the tween's callback would otherwise
    // each keep their own.
    auto written = std::make_shared<int>(startValue);
    UiTween::Virtual(static_cast<float>(startValue), static_cast<float>(endValue), NumberTime(endValue, timeAnimationScale),
                     [h, written, fomat, soundCount](float v) {
                         // Floored, so 41.9 still reads 41 on a rising count. Frames that stay on
                         // the same number leave here, so the sound plays once per number shown
                         // and not once per frame.
                         const int whole = static_cast<int>(std::floor(v));
                         engine::Text* label = h.Get();
                         if (label == nullptr || whole == *written) return;
                         *written = whole;
                         if (!soundCount.empty()) SoundManager::Play(soundCount);
                         label->text = UITextNumber::Format(fomat, whole);
                     })
        .SetEase(Ease::Linear)
        .SetTarget(text)
        .OnComplete([h, endValue, fomat, soundCompleted, onDone] {
            if (!soundCompleted.empty()) SoundManager::Play(soundCompleted);
            // Writes the exact end value. It also covers equal start and end, where the update
            // never finds a new number and the formatted text first appears here.
            if (engine::Text* label = h.Get()) label->text = UITextNumber::Format(fomat, endValue);
            RunCallback(onDone);
        });
}

// Makes a popup that fades both ways. No canvas group is added here; the fades ask
// ComponentExtend::Get for it.
UIAnimation* UIAnimation::AddPopupFade(engine::GameObject& object, float timeIn, float timeOut) {
    auto* anim = object.AddComponent<UIAnimation>();
    anim->navigation = NavigationType::Popup;
    anim->animationIn = Type::FadeIn;
    anim->animationOut = Type::FadeOut;
    anim->timeAnimationIn = timeIn;
    anim->timeAnimationOut = timeOut;
    return anim;
}

// Leaves navigation and times at the component's defaults and adds the canvas group up front.
UIAnimation* UIAnimation::AddFade(engine::GameObject& object) {
    auto* anim = object.AddComponent<UIAnimation>();
    anim->animationIn = Type::FadeIn;
    anim->animationOut = Type::FadeOut;
    object.AddComponent<engine::CanvasGroup>();
    return anim;
}
