/*
 * Turns a transform to targetValue in local Euler angles, timed to finish ahead of the note. Init
 * clears running turns and applies the start angles, and DoMotion starts the tween at once or
 * after Delay. It takes its basic timing from NoteMovement::DelayToEnd and brings it forward by
 * the time the road needs to cover offsetZ.
 */
#include "gameplay/NoteRotateComponent.h"

#include "gameplay/NoteMovement.h"
#include "level/LevelManager.h"
#include "platform/engine/Transform.h"
#include "platform/tween/TweenManager.h"

void NoteRotateComponent::Init() {
    engine::GameObject* turned = _transform.Get();
    if (turned == nullptr) return;
    // StartTween registers the tween on this same object, so a turn left from earlier use stops
    // before the start angles are set.
    engine::TweenManager::Kill(turned);
    if (applyInitValue) turned->transform().SetLocalEulerAngles(startValue);
}

float NoteRotateComponent::Delay() const {
    const NoteComponent* watched = note.Get();
    const float noteTime = watched ? watched->attime : 0.0f;
    const float speed = LevelManager::speed();
    // Distance over speed gives the lead in seconds. With speed 5 and offsetZ 1 it is 0.2 s, so a
    // plain delay of 1.5 s becomes 1.3 s. A road that stands still gives no lead, which also
    // avoids dividing by zero.
    const float early = speed > 0.0f ? offsetZ / speed : 0.0f;
    return NoteMovement::DelayToEnd(noteTime, LevelManager::GetRealtime(), motionDuration) - early;
}

void NoteRotateComponent::StartTween() {
    engine::Transform* target = _transform ? &_transform->transform() : &transform();
    engine::TweenManager::To([target] { return target->localEulerAngles(); },
                             [target](glm::vec3 value) { target->SetLocalEulerAngles(value); }, targetValue,
                             motionDuration)
        .SetTarget(&target->gameObject());
}

void NoteRotateComponent::DoMotion() {
    const float delay = Delay();
    if (delay > 0.0f && !doNotWait) {
        const engine::Handle<NoteRotateComponent> self(this);
        engine::TweenManager::DelayedCall(delay, [self] {
            NoteRotateComponent* me = self.Get();
            if (me == nullptr) return;
            me->StartTween();
            engine::TweenManager::DelayedCall(me->motionDuration, [self] {
                if (NoteRotateComponent* done = self.Get()) done->onDone.Invoke();
            }, true).SetTarget(me);
        }, true).SetTarget(this);
        return;
    }
    StartTween();
    // Fires as the turn begins; only the delayed path waits for its end.
    onDone.Invoke();
}
