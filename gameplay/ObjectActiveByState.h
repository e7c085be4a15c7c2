#pragma once
#include "gameplay/ObjectState.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"

#include <memory>

class ObjectBase;

// Shows one scene object only while the watched object is in one state.
class ObjectActiveByState : public engine::Component {
public:
    engine::Handle<ObjectBase> objectBase;
    engine::Handle<engine::GameObject> _sceneObject;
    ObjectState active = ObjectState::DoAction;

    std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<ObjectActiveByState>(*this); }

protected:
    void OnCreated() override;
};
