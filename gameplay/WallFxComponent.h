#pragma once
#include "gameplay/ObjectBase.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/physics/Rigidbody.h"

#include <glm/vec3.hpp>

#include <vector>

// A wall that bursts into loose pieces when its object dies and stands
// whole again when the object is set up anew.
class WallFxComponent : public engine::Component {
public:
    std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<WallFxComponent>(force); }
    explicit WallFxComponent(float force = 300.0f) : force(force) {}
    static constexpr const char* PiecesName = "Pieces";
    static constexpr float BlastRadius = 10.0f;

    engine::Handle<ObjectBase> objectBase;
    std::vector<engine::Handle<engine::GameObject>> RenderObjects;
    std::vector<engine::Handle<engine::Rigidbody>> rigidbodies;
    std::vector<glm::vec3> rootPosition;
    std::vector<glm::vec3> rootRotation;
    float force = 300.0f;

    void OnStateChanged(ObjectState state);

protected:
    void OnCreated() override;
};
