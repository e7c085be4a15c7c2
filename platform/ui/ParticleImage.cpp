/*
 * Turns the particles of a linked system into quads appended to an interface mesh, taking each
 * position to world space and from there into this graphic's own space.
 */
#include "platform/ui/ParticleImage.h"

#include "platform/engine/Transform.h"
#include "platform/render/UiAtlas.h"

#include <glm/gtc/matrix_inverse.hpp>

#include <utility>

namespace engine {

void ParticleImage::Populate(UiMesh& mesh) {
    const ParticleSystem* system = particles.Get();
    if (system == nullptr || system->particleCount() == 0) return;
    // Prepare can set the sprite's texture and uv, so both are read only after it.
    if (sprite) sprite->Prepare();
    const Texture* texture = sprite ? sprite->texture : UiAtlas::Instance().White().page;
    const glm::vec4 uv = sprite ? sprite->uv : UiAtlas::Instance().White().uv;
    // Quads are made in this graphic's own space, which the draw maps back.
    const glm::mat4 toLocal = glm::inverse(transform().localToWorldMatrix());
    const glm::mat4 fromSystem = system->transform().localToWorldMatrix();
    for (const Particle& particle : std::as_const(*system).particles()) {
        const glm::vec4 world = system->worldSpace ? glm::vec4(particle.position, 1.0f)
                                                   : fromSystem * glm::vec4(particle.position, 1.0f);
        const glm::vec2 at(toLocal * world);
        // The size is taken in this graphic's units; the system's own scale moves positions but
        // not sizes.
        const glm::vec2 half(particle.size * 0.5f);
        mesh.push_back(MakeQuad(texture, at - half, at + half, uv, color * particle.color));
    }
}

}  // namespace engine
