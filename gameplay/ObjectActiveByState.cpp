#include "gameplay/ObjectActiveByState.h"

#include "gameplay/ObjectBase.h"
#include "gameplay/WatchedObject.h"

ObjectActiveByState::ObjectActiveByState(const ObjectActiveByState& other)
    : engine::Component(other),
      objectBase(other.objectBase),
      _sceneObject(other._sceneObject),
      active(other.active),
      objectBaseDepth(WatchedObject::DepthAbove(other, other.objectBase.Get())) {
    if (const engine::GameObject* shown = other._sceneObject.Get()) {
        sceneObjectPath = WatchedObject::PathBelow(other.transform(), &shown->transform());
    }
}

void ObjectActiveByState::OnCreated() {
    if (objectBaseDepth >= 0) objectBase = WatchedObject::AtDepth(*this, objectBaseDepth);
    if (sceneObjectPath) _sceneObject = WatchedObject::AtPath(transform(), *sceneObjectPath);
    ObjectBase* watched = objectBase.Get();
    if (watched == nullptr) return;
    const engine::Handle<ObjectActiveByState> self(this);
    watched->OnStateChanged.AddForever([self](std::int32_t value) {
        ObjectActiveByState* me = self.Get();
        if (me == nullptr) return;
        if (engine::GameObject* target = me->_sceneObject.Get()) {
            target->SetActive(value == static_cast<std::int32_t>(me->active));
        }
    });
}
