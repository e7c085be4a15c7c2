#pragma once
#include "gameplay/ObjectState.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"

#include <memory>
#include <optional>
#include <vector>

class ObjectBase;

// Shows one scene object only while the watched object is in one state.
class ObjectActiveByState : public engine::Component {
public:
    engine::Handle<ObjectBase> objectBase;
    engine::Handle<engine::GameObject> _sceneObject;
    ObjectState active = ObjectState::DoAction;

    ObjectActiveByState() = default;
    ObjectActiveByState(const ObjectActiveByState& other);
    std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<ObjectActiveByState>(*this); }

protected:
    void OnCreated() override;

private:
    // In a copy: where the watched object and the shown object sit relative
    // to this one, so a pooled copy never drives its template.
    int objectBaseDepth = -1;
    std::optional<std::vector<int>> sceneObjectPath;
};
