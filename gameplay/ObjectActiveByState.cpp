/*
 * Switches a scene object on or off at each state change of the watched object; nothing is applied
 * at the time of subscribing.
 */
#include "gameplay/ObjectActiveByState.h"

#include "gameplay/ObjectBase.h"

void ObjectActiveByState::OnCreated() {
    ObjectBase* watched = objectBase.Get();
    if (watched == nullptr) return;
    const engine::Handle<ObjectActiveByState> self(this);
    watched->OnStateChanged.AddForever([self](std::int32_t value) {
        ObjectActiveByState* me = self.Get();
        if (me == nullptr) return;
        if (engine::GameObject* target = me->_sceneObject.Get()) {
            // A change to a state other than active switches it off.
            target->SetActive(value == static_cast<std::int32_t>(me->active));
        }
    });
}
