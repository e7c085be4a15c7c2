#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/FieldVisitor.h"
#include "platform/engine/Handle.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SparseQuad.h"

#include <glm/vec2.hpp>

#include <memory>

// Scrolls the texture of a renderer's shared material with game time, or the
// pieces of a sparse quad when the renderer draws one.
class BackgroundLoop : public engine::Cloneable<BackgroundLoop> {
public:
    float scrollXSpeed = 0.0f;
    float scrollYSpeed = 0.1f;
    // The renderer on the object itself when unset.
    engine::Handle<engine::MeshRenderer> meshRenderer;
    // Its mesh is the renderer's; the material then keeps no uv offset.
    std::shared_ptr<engine::SparseQuad> sparseQuad;
    glm::vec2 organicOffset{0.0f};
    glm::vec2 offset{0.0f};

    // The offset at `time` seconds of game time.
    glm::vec2 OffsetAt(float time) const;

    void Visit(engine::FieldVisitor& v) override {
        v("meshRenderer", meshRenderer, engine::FieldVisitor::Need::Optional);
    }

protected:
    void OnCreated() override;
    void OnFrame() override;
    void OnDisabled() override;

private:
    void Apply();
};
