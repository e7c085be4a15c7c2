/*
 * Swings a note sideways between its place and a target lane. Note states prepare it: Init stops
 * an old swing and rearms it, and Start records the lane and settles the direction. Song notes
 * arriving through OnMidiUpdate then trigger StartSwing once the playing index is close enough.
 * isActive keeps it to one swing for each Init.
 */
#include "gameplay/NoteMovingComponent.h"

#include "level/LevelManager.h"
#include "level/LevelMaths.h"
#include "platform/engine/Transform.h"
#include "platform/tween/TweenManager.h"

#include <algorithm>
#include <cmath>

namespace {
// Swing targets are held to lanes 1 to 3, so a target of 0 becomes 1 and a target of 4 becomes 3.
constexpr int FirstInnerLane = 1;
constexpr int LastInnerLane = 3;
constexpr float UnitsPerDuration = 0.25f;
}  // namespace

void NoteMovingComponent::OnCreated() {
    if (!objectBase) objectBase = gameObject().GetComponentInParent<NoteComponent>(true);
    if (NoteComponent* note = objectBase.Get()) {
        const engine::Handle<NoteMovingComponent> self(this);
        note->OnStateChanged.AddForever([self](std::int32_t state) {
            if (NoteMovingComponent* me = self.Get()) me->OnNoteState(static_cast<ObjectState>(state));
        });
    }
    LevelManager::OnMidiUpdate.Add(*this, [this](const NoteData& note) {
        // The subscription stays while the component is off, so song notes are filtered here.
        if (isActiveAndEnabled()) OnMidiUpdate(note);
    });
}

void NoteMovingComponent::OnMidiUpdate(const NoteData& note) {
    const NoteComponent* watched = objectBase.Get();
    // With currentIndex 10 and a space of 2, the swing starts at song note 8. An index below 1,
    // the default -1 included, keeps it still.
    if (isActive || currentIndex < 1 || currentIndex - note.index > activeIndexSpace) return;
    // Relies on the order of ObjectState: from Die onwards the note no longer starts a swing.
    if (watched == nullptr || watched->State() >= ObjectState::Die) return;
    // Set before the call, so a swing that StartSwing declines is not tried again until the next
    // Init.
    isActive = true;
    StartSwing();
}

void NoteMovingComponent::StartSwing() {
    NoteComponent* note = objectBase.Get();
    if (note == nullptr) return;
    tmptargetRoadIndex = std::clamp(targetRoadIndex, FirstInnerLane, LastInnerLane);
    const float endX = LevelMaths::GetLocalPositionX(static_cast<float>(tmptargetRoadIndex));
    if (targetRoadIndex == currentRoadIndex || duration <= 0.0f) return;
    engine::Transform* target = &note->transform();
    // Scaling by distance keeps the speed the same for near and far lanes: 2 units at a duration
    // of 0.8 take 2 * 0.25 * 0.8 = 0.4 s one way.
    tmpDuration = std::fabs(endX - target->localPosition().x) * UnitsPerDuration * duration;
    tween = engine::TweenManager::To([target] { return target->localPosition().x; },
                                     [target](float x) {
                                         // Only x is replaced, so changes made to y and z during
                                         // the swing are kept.
                                         glm::vec3 p = target->localPosition();
                                         p.x = x;
                                         target->SetLocalPosition(p);
                                     },
                                     endX, tmpDuration)
                .SetEase(engine::Ease::Linear)
                .SetLoops(-1, engine::LoopType::Yoyo)
                .SetTarget(note);
}

void NoteMovingComponent::OnNoteState(ObjectState state) {
    NoteComponent* note = objectBase.Get();
    if (state == ObjectState::Init) {
        // The swing has the note as its tween target, which is how this call finds it. Without it
        // a reused note would go on swinging.
        if (note != nullptr) engine::TweenManager::Kill(note);
        tween = engine::TweenHandle();
        isActive = false;
        return;
    }
    if (state != ObjectState::Start) return;
    movingDirection = std::clamp(movingDirection, -2, 2);
    // A direction that points past an edge target swings back inwards.
    if ((targetRoadIndex == LastInnerLane && movingDirection > 0) ||
        (targetRoadIndex == FirstInnerLane && movingDirection < 0)) {
        movingDirection = -movingDirection;
    }
    // StartSwing compares this lane with the target and does not move a note that is already
    // there.
    if (note != nullptr) currentRoadIndex = note->info.spawnPosition.x;
    tmptargetRoadIndex = std::clamp(targetRoadIndex, FirstInnerLane, LastInnerLane);
}
