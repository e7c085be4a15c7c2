/*
 * Moves a transform to targetValue with a tween, timed against the song clock. The base class
 * calls Init when the note is set up and DoMotion when it reaches applyState. DoMotion either
 * starts the tween at once or waits for DelayToEnd first, and onDone tells listeners afterwards.
 */
#include "gameplay/NoteMovement.h"

#include "level/LevelManager.h"
#include "platform/engine/Transform.h"
#include "platform/tween/TweenManager.h"

void NoteMovement::Init() {
    // Filled in with this object when unset, so that the start value has something to apply to.
    if (!targetTranform) targetTranform = &gameObject();
    if (applyInitValue) targetTranform->transform().SetLocalPosition(startValue);
}

void NoteMovement::StartTween() {
    // The fallback covers a motion started before Init has run.
    engine::Transform* target = targetTranform ? &targetTranform->transform() : &transform();
    const bool local = spaceType == SpaceType::Local;
    engine::TweenManager::To([target, local] { return local ? target->localPosition() : target->position(); },
                             [target, local](glm::vec3 value) {
                                 if (local) target->SetLocalPosition(value);
                                 else target->SetPosition(value);
                             },
                             targetValue, motionDuration)
        .SetTarget(&target->gameObject());
}

void NoteMovement::DoMotion() {
    const NoteComponent* watched = note.Get();
    const float noteTime = watched ? watched->attime : 0.0f;
    const float delay = DelayToEnd(noteTime, LevelManager::GetRealtime(), motionDuration);
    // For a note at 12 s, a clock of 10 s and a motion of 0.5 s, the wait is 1.5 s. A delay of
    // zero or less means the motion has to start now.
    if (delay > 0.0f && !doNotWait) {
        const engine::Handle<NoteMovement> self(this);
        engine::TweenManager::DelayedCall(delay, [self] {
            NoteMovement* me = self.Get();
            if (me == nullptr) return;
            me->StartTween();
            // The second wait runs as long as the tween, so onDone comes at its end.
            engine::TweenManager::DelayedCall(me->motionDuration, [self] {
                if (NoteMovement* done = self.Get()) done->onDone.Invoke();
            }, true).SetTarget(me);
        }, true).SetTarget(this);
        return;
    }
    StartTween();
    // On this path onDone fires right after the start, without waiting for motionDuration.
    onDone.Invoke();
}
