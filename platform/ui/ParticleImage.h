#pragma once
// Draws the live particles of a particle system as interface quads, so that
// an emitter living in the interface's own space (positions in screen
// pixels) is seen over the screens rather than by the scene's camera.
#include "platform/engine/Component.h"
#include "platform/engine/FieldVisitor.h"
#include "platform/engine/Handle.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Sprite.h"

#include <memory>

namespace engine {

class ParticleImage : public Cloneable<ParticleImage, Graphic> {
public:
    ParticleImage() { raycastTarget = false; }

    // Whose particles are drawn; a system with a material of its own is
    // also drawn by the scene's camera, so the system here has none.
    Handle<ParticleSystem> particles;
    // Each particle's picture, tinted by its colour; a plain square without one.
    std::shared_ptr<Sprite> sprite;

    void Populate(UiMesh& mesh) override;
    void Visit(FieldVisitor& v) override { v("particles", particles, FieldVisitor::Need::Optional); }
};

}  // namespace engine
