/*
 * Declares a component that couples the visibility of a scene object to the state of another
 * object.
 */
#pragma once
#include "gameplay/ObjectState.h"
#include "platform/engine/Component.h"
#include "platform/engine/FieldVisitor.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"

#include <memory>
#include <optional>
#include <vector>

class ObjectBase;

// Shows one scene object only while the watched object is in one state.
class ObjectActiveByState : public engine::Cloneable<ObjectActiveByState> {
public:
    // Has to be set beforehand: there is no search up the tree, and without it nothing is watched.
    engine::Handle<ObjectBase> objectBase;
    engine::Handle<engine::GameObject> _sceneObject;
    ObjectState active = ObjectState::DoAction;

    void Visit(engine::FieldVisitor& v) override { v("objectBase", objectBase), v("_sceneObject", _sceneObject); }

protected:
    void OnCreated() override;
};
