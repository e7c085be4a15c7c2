#pragma once
#include "gameplay/ObjectBase.h"
#include "platform/engine/Component.h"
#include "platform/engine/FieldVisitor.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/physics/Rigidbody.h"

#include <glm/vec3.hpp>

#include <vector>

// A wall that bursts into loose pieces when its object dies and stands
// whole again when the object is set up anew.
class WallFxComponent : public engine::Cloneable<WallFxComponent> {
public:
    explicit WallFxComponent(float force = 300.0f) : force(force) {}
    static constexpr const char* PiecesName = "Pieces";
    static constexpr float BlastRadius = 10.0f;

    // The object whose death bursts the wall (the nearest one up the tree
    // when unset), what hides then, and the loose pieces.
    engine::Handle<ObjectBase> objectBase;
    std::vector<engine::Handle<engine::GameObject>> RenderObjects;
    std::vector<engine::Handle<engine::Rigidbody>> rigidbodies;
    // The pieces' standing pose, taken when the wall is made.
    std::vector<glm::vec3> rootPosition;
    std::vector<glm::vec3> rootRotation;
    float force = 300.0f;

    void OnStateChanged(ObjectState state);

    void Visit(engine::FieldVisitor& v) override {
        v("objectBase", objectBase), v("RenderObjects", RenderObjects), v("rigidbodies", rigidbodies);
    }

protected:
    void OnCreated() override;
};
