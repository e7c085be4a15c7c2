/*
 * Starts fades, scale pops and moves on interface graphics through UiTween. The fades and scales
 * set their start value at once and leave the rest to a tween, whose completion starts the next
 * leg or runs the caller's callback. Legs that begin later reach their object through an
 * engine::Handle and test it first, since it may be gone by then. A null graphic ends a helper at
 * once, without running its callback.
 */
#include "ui/GraphicExtend.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiTween.h"
#include "platform/tween/TweenManager.h"
#include "ui/ComponentExtend.h"

#include <memory>

namespace {
using engine::UiTween;

// Done defaults to nullptr, and calling an empty std::function throws, hence the test.
void Run(const GraphicExtend::Done& done) {
    if (done) done();
}

engine::RectTransform& RectOf(engine::Graphic& graphic) {
    return *ComponentExtend::Get<engine::RectTransform>(graphic.gameObject());
}
}  // namespace

void GraphicExtend::DOFadeInOut(engine::Graphic* graphic, float timeAnimationIn, float timeAppear, float timeAnimationOut,
                                float startValue, float endValue, float delayTime, bool reverse, Done actionOnDone) {
    if (graphic == nullptr) return;
    // Set before the delay, so the graphic waits at startValue and not at its old alpha.
    graphic->color.a = startValue;
    const engine::Handle<engine::Graphic> h(graphic);
    UiTween::Fade(*graphic, endValue, timeAnimationIn)
        .SetDelay(delayTime)
        .SetUnscaled()
        .OnComplete([h, reverse, timeAppear, timeAnimationOut, startValue, actionOnDone] {
            engine::Graphic* g = h.Get();
            // Without reverse, or with the graphic gone, the fade in is the last leg and the
            // callback runs here.
            if (!reverse || g == nullptr) return Run(actionOnDone);
            // timeAppear counts from the end of the fade in: the defaults give 0.125 in, 0.75 held
            // and 0.125 out.
            UiTween::Fade(*g, startValue, timeAnimationOut).SetDelay(timeAppear).OnComplete([actionOnDone] {
                Run(actionOnDone);
            });
        });
}

void GraphicExtend::DOFadeIn(engine::Graphic* graphic, float timeAnimation, float delayTime, float startValue,
                             float endValue, Done actionOnDone) {
    DOFadeInOut(graphic, timeAnimation, 0.0f, 0.0f, startValue, endValue, delayTime, false, std::move(actionOnDone));
}

void GraphicExtend::DOScaleInOut(engine::Graphic* graphic, float timeIn, float timeAppear, float timeOut,
                                 Done actionOnDone) {
    if (graphic == nullptr) return;
    engine::GameObject& object = graphic->gameObject();
    object.transform().SetLocalScale(glm::vec3(0.0f));
    const engine::Handle<engine::GameObject> h(&object);
    UiTween::Scale(object, 1.0f, timeIn).OnComplete([h, timeAppear, timeOut, actionOnDone] {
        if (engine::GameObject* o = h.Get())
            UiTween::Scale(*o, 0.0f, timeOut).SetDelay(timeAppear).OnComplete([actionOnDone] { Run(actionOnDone); });
    });
}

void GraphicExtend::DOScaleInOut(engine::Graphic* graphic, float timeAnimation, Done actionOnDone) {
    // The three shares add up to timeAnimation: 0.5 gives 0.0625 in, 0.375 held and 0.0625 out.
    DOScaleInOut(graphic, timeAnimation * 0.125f, timeAnimation * 0.75f, timeAnimation * 0.125f, std::move(actionOnDone));
}

void GraphicExtend::DOScale(engine::Graphic* graphic, float timeAnimation, float startValue, float endValue,
                            float timeDelay, Done actionOnDone) {
    if (graphic == nullptr) return;
    // Applied before the delay: with the defaults the graphic stays at size 0 for the first 0.1.
    graphic->transform().SetLocalScale(glm::vec3(startValue));
    UiTween::Scale(graphic->gameObject(), endValue, timeAnimation).SetDelay(timeDelay).SetUnscaled().OnComplete([actionOnDone] {
        Run(actionOnDone);
    });
}

void GraphicExtend::DoMoveY(engine::Graphic* graphic, float posY, float timeAnimation, Done actionOnDone) {
    if (graphic == nullptr) return;
    engine::RectTransform& rect = RectOf(*graphic);
    // The tween takes both axes, so the current x is passed as its own target to keep the move
    // vertical.
    UiTween::AnchorPos(rect, {rect.anchoredPosition().x, posY}, timeAnimation).OnComplete([actionOnDone] { Run(actionOnDone); });
}

void GraphicExtend::DOOffsetY(engine::Graphic* graphic, float yOffset, float timeAnimation, float timeDelay,
                              Done actionOnDone) {
    if (graphic == nullptr) return;
    // The offset is taken from where the graphic stands when the move starts.
    engine::RectTransform& rect = RectOf(*graphic);
    const engine::Handle<engine::RectTransform> r(&rect);
    engine::TweenManager::DelayedCall(timeDelay, [r, yOffset, timeAnimation, actionOnDone] {
        engine::RectTransform* rt = r.Get();
        if (rt == nullptr) return Run(actionOnDone);
        // Read after the delay: a graphic moved from y 100 to 140 meanwhile ends at 200 with an
        // offset of 60.
        const glm::vec2 p = rt->anchoredPosition();
        UiTween::AnchorPos(*rt, {p.x, p.y + yOffset}, timeAnimation).OnComplete([actionOnDone] { Run(actionOnDone); });
    }).SetTarget(&graphic->gameObject());
}

void GraphicExtend::SetAnchorPos(engine::Graphic* graphic, glm::vec2 position) {
    if (graphic) RectOf(*graphic).SetAnchoredPosition(position);
}
