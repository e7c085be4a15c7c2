/*
 * Moves, turns and scales transforms, either at once or through tweens, and walks their children
 * to recycle, re-layer or lay them out. The single-axis setters read the whole vector, change one
 * component and write it back. Most tween helpers first kill what runs on the game object, then
 * set a starting pose if they have one, and start the new tween last, so that old and new don't
 * write the same values. Where a second leg follows the first, the callback goes through a handle,
 * as the object may be gone by then.
 */
#include "ui/TransformExtend.h"

#include "gameplay/ObjectPool.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiTween.h"

namespace {
using engine::Ease;
using engine::UiTween;

// Calling an empty std::function throws, so completions go through this check and callers may
// leave the callback out.
void Run(const TransformExtend::Done& done) {
    if (done) done();
}

void NullLine(const char* what) { engine::Log::Error("", std::string("[TransformExtend] ") + what + ":  NULL"); }
}  // namespace

void TransformExtend::SetPosition(engine::Transform& transform, const glm::vec3& position) {
    transform.SetPosition(position);
}

void TransformExtend::SetPosition(engine::Transform& transform, float x, float y, float z) {
    transform.SetPosition({x, y, z});
}

void TransformExtend::SetLocalPosition(engine::Transform& transform, const glm::vec3& position) {
    transform.SetLocalPosition(position);
}

void TransformExtend::SetLocalPosition(engine::Transform& transform, float x, float y, float z) {
    transform.SetLocalPosition({x, y, z});
}

// Writes the position relative to the parent; SetX and its siblings do the same in world space.
void TransformExtend::SetLocalX(engine::Transform& transform, float x) {
    glm::vec3 position = transform.localPosition();
    position.x = x;
    transform.SetLocalPosition(position);
}

void TransformExtend::SetLocalY(engine::Transform& transform, float y) {
    glm::vec3 position = transform.localPosition();
    position.y = y;
    transform.SetLocalPosition(position);
}

void TransformExtend::SetLocalZ(engine::Transform& transform, float z) {
    glm::vec3 position = transform.localPosition();
    position.z = z;
    transform.SetLocalPosition(position);
}

void TransformExtend::SetLocalRotation(engine::Transform& transform, const glm::vec3& eulerAngles) {
    transform.SetLocalEulerAngles(eulerAngles);
}

// Acts on local values, so the transform ends up aligned with its parent, not with the world
// origin.
void TransformExtend::ResetTranform(engine::Transform& transform) {
    transform.SetLocalPosition(glm::vec3(0.0f));
    transform.SetLocalEulerAngles(glm::vec3(0.0f));
    transform.SetLocalScale(glm::vec3(1.0f));
}

void TransformExtend::SetX(engine::Transform& transform, float x) {
    glm::vec3 p = transform.position();
    p.x = x;
    transform.SetPosition(p);
}

void TransformExtend::SetY(engine::Transform& transform, float y) {
    glm::vec3 p = transform.position();
    p.y = y;
    transform.SetPosition(p);
}

void TransformExtend::SetZ(engine::Transform& transform, float z) {
    glm::vec3 p = transform.position();
    p.z = z;
    transform.SetPosition(p);
}

void TransformExtend::SetScaleX(engine::Transform& transform, float x) {
    glm::vec3 s = transform.localScale();
    s.x = x;
    transform.SetLocalScale(s);
}

void TransformExtend::SetScaleY(engine::Transform& transform, float y) {
    glm::vec3 s = transform.localScale();
    s.y = y;
    transform.SetLocalScale(s);
}

void TransformExtend::SetScaleZ(engine::Transform& transform, float z) {
    glm::vec3 s = transform.localScale();
    s.z = z;
    transform.SetLocalScale(s);
}

glm::vec3 TransformExtend::GetLocalRotation(const engine::Transform& transform) {
    glm::vec3 euler = transform.localEulerAngles();
    // Brings z into a signed range, so 350 reads as -10 while 180 stays 180. x and y are returned
    // as they come.
    if (euler.z > 180.0f) euler.z -= 360.0f;
    return euler;
}

// Replaces the world z angle and writes x and y back as read; SetLocalRotation2D does this
// relative to the parent.
void TransformExtend::SetRotation2D(engine::Transform& transform, float angle) {
    glm::vec3 e = transform.eulerAngles();
    e.z = angle;
    transform.SetEulerAngles(e);
}

void TransformExtend::SetLocalRotation2D(engine::Transform& transform, float angle) {
    glm::vec3 e = transform.localEulerAngles();
    e.z = angle;
    transform.SetLocalEulerAngles(e);
}

std::vector<engine::Transform*> TransformExtend::GetChilds(const engine::Transform& transform) {
    return transform.children();
}

std::vector<engine::GameObject*> TransformExtend::GetChildObjects(const engine::Transform& transform) {
    std::vector<engine::GameObject*> objects;
    for (engine::Transform* child : transform.children()) objects.push_back(&child->gameObject());
    return objects;
}

// Recycles the direct children, last one first, and returns the same transform so that calls can
// be chained.
engine::Transform& TransformExtend::ClearChild(engine::Transform& transform) {
    // A copy, so the loop stays valid even if recycling takes a child out of the parent's own
    // list.
    const std::vector<engine::Transform*> children = transform.children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) ObjectPool::Recycle(&(*it)->gameObject());
    return transform;
}

// Goes down the whole tree, inactive children included.
void TransformExtend::SetLayer(engine::Transform& transform, int layer) {
    transform.gameObject().SetLayer(layer);
    for (engine::Transform* child : transform.children()) SetLayer(*child, layer);
}

// Lays out an object before its children, so that they work from the parent's new size. An
// inactive object ends the walk for everything below it. A child without a RectTransform does so
// too, as its null pointer fails the first test.
void TransformExtend::RefreshContentFitter(engine::RectTransform* rect) {
    if (rect == nullptr || !rect->gameObject().activeSelf()) return;
    engine::GameObject& object = rect->gameObject();
    if (auto* group = object.GetComponent<engine::LayoutGroup>()) {
        // Horizontal comes before vertical because the height of wrapped text depends on its
        // width.
        group->SetLayoutHorizontal();
        group->SetLayoutVertical();
    }
    if (object.GetComponent<engine::ContentSizeFitter>()) engine::LayoutRebuilder::ForceRebuildLayoutImmediate(*rect);
    for (engine::Transform* child : rect->transform().children()) RefreshContentFitter(engine::RectTransform::Of(&child->gameObject()));
}

void TransformExtend::RefreshContentFitter(engine::Transform& transform) {
    if (auto* rect = engine::RectTransform::Of(&transform.gameObject())) RefreshContentFitter(rect);
}

// With autoRevese it scales to scaleTo in 35% of the time and back to scaleFrom in the other 65%:
// 0.25 s splits into 0.0875 and 0.1625. scaleFrom is the scale to return to and isn't applied at
// the start.
void TransformExtend::DoScale(engine::Transform* transform, float scaleFrom, float scaleTo, float timeAnimation,
                              float delayTime, bool autoRevese) {
    if (transform == nullptr) return;
    engine::GameObject& object = transform->gameObject();
    if (!autoRevese) {
        UiTween::Scale(object, scaleTo, timeAnimation * 0.35f).SetEase(Ease::InCubic);
        return;
    }
    // The kill names the object, not its scale alone, so it isn't limited to an earlier DoScale.
    engine::TweenManager::Kill(&object);
    const engine::Handle<engine::GameObject> h(&object);
    engine::TweenHandle out = UiTween::Scale(object, scaleTo, timeAnimation * 0.35f).SetEase(Ease::InCubic);
    if (delayTime > 0.0f) out.SetDelay(delayTime);
    // The way back starts from the completion, so the delay holds up the first leg and isn't
    // repeated.
    out.OnComplete([h, scaleFrom, timeAnimation] {
        if (engine::GameObject* o = h.Get()) UiTween::Scale(*o, scaleFrom, timeAnimation * 0.65f).SetEase(Ease::OutCubic);
    });
}

void TransformExtend::DoMoveZ(engine::Transform* transform, float from, float to, float timeAnimation, float delayTime,
                              bool autoRevese, Done onDone) {
    if (transform == nullptr) return NullLine("DoMoveZ");
    engine::GameObject& object = transform->gameObject();
    engine::TweenManager::Kill(&object);
    // Applied at once, before any delay, so the object waits at `from`.
    SetLocalZ(*transform, from);
    if (!autoRevese) {
        UiTween::LocalMoveZ(object, to, timeAnimation).SetEase(Ease::OutCubic).SetDelay(delayTime).OnComplete([onDone] { Run(onDone); });
        return;
    }
    const engine::Handle<engine::GameObject> h(&object);
    // Out in 70% of the time and back in 30%: for 1 s, 0.7 and then 0.3.
    UiTween::LocalMoveZ(object, to, timeAnimation * 0.7f)
        .SetEase(Ease::InCubic)
        .SetDelay(delayTime)
        .OnComplete([h, from, timeAnimation, onDone] {
            // onDone belongs to the way back. If the object is gone when the first leg ends, there
            // is no second leg and onDone doesn't run.
            if (engine::GameObject* o = h.Get())
                UiTween::LocalMoveZ(*o, from, timeAnimation * 0.3f).SetEase(Ease::OutCubic).OnComplete([onDone] { Run(onDone); });
        });
}

void TransformExtend::DoRotateZ(engine::Transform* transform, float to, float timeAnimation, float delayTime, Done onDone) {
    if (transform == nullptr) return NullLine("DoRotateZ");
    engine::TweenManager::Kill(&transform->gameObject());
    // Turns for 70% of the given time, so 1 s gives 0.7 s of motion after the delay. The target
    // has x and y at 0, not at their present angles.
    UiTween::Rotate(transform->gameObject(), {0.0f, 0.0f, to}, timeAnimation * 0.7f)
        .SetEase(Ease::InOutCubic)
        .SetDelay(delayTime)
        .OnComplete([onDone] { Run(onDone); });
}

void TransformExtend::DoShakeScreen(engine::Transform* transform, float timeAnimation, float strength, float timeDelay,
                                    Done onDone) {
    if (transform == nullptr) return;
    // Nothing is killed first, so a shake can join tweens already running on the object.
    UiTween::ShakePosition(transform->gameObject(), timeAnimation, strength, 10, 90.0f, true)
        .SetDelay(timeDelay)
        .OnComplete([onDone] { Run(onDone); });
}

void TransformExtend::DoRotate(engine::Transform* transform, float timeAnimation, int loop, Done onAnimationDone,
                               bool resetLocal) {
    if (transform == nullptr) return;
    engine::TweenManager::Kill(&transform->gameObject());
    // Comes after the kill and before the new tween: a stopped jump or turn may have left the
    // object partway, and the new motion should begin from rest. DoJump does the same.
    if (resetLocal) {
        SetLocalY(*transform, 0.0f);
        SetLocalRotation2D(*transform, 0.0f);
    }
    // A full turn ends at the angle it began with, and linear easing keeps the speed constant, so
    // repeated loops join without a visible seam.
    UiTween::LocalRotateBy(transform->gameObject(), {0.0f, 0.0f, -360.0f}, timeAnimation)
        .SetEase(Ease::Linear)
        .SetLoops(loop, engine::LoopType::Incremental)
        .OnComplete([onAnimationDone] { Run(onAnimationDone); });
}

void TransformExtend::DoJump(engine::Transform* transform, float timeAnimation, int loop, float detalY,
                             Done onAnimationDone, bool resetLocal) {
    if (transform == nullptr) return;
    engine::TweenManager::Kill(&transform->gameObject());
    if (resetLocal) {
        SetLocalY(*transform, 0.0f);
        SetLocalRotation2D(*transform, 0.0f);
    }
    // detalY is the local height to reach, not a distance to add: from y = 30, a value of 50 moves
    // by 20. Yoyo loops alternate direction, so two loops go there and back, and timeAnimation
    // covers one leg.
    UiTween::LocalMoveY(transform->gameObject(), detalY, timeAnimation)
        .SetLoops(loop, engine::LoopType::Yoyo)
        .OnComplete([onAnimationDone] { Run(onAnimationDone); });
}
