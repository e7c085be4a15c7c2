#include "platform/render/TrailRenderer.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"

#include <glm/geometric.hpp>

#include <algorithm>

namespace engine {

TrailRenderer::TrailRenderer() {
    material = Material::Create(glm::vec4(1.0f), false);
    material->transparent = true;
}

void TrailRenderer::OnEnabled() {
    store.resize(static_cast<std::size_t>(std::max(2, maxPoints)));
    Clear();
}

void TrailRenderer::Clear() { count = 0; }

glm::vec4 TrailRenderer::ColorAt(float age) const {
    return colorGradient.Evaluate(time > 0.0f ? std::clamp(age / time, 0.0f, 1.0f) : 1.0f);
}

float TrailRenderer::WidthAt(float age) const {
    const float t = time > 0.0f ? std::clamp(age / time, 0.0f, 1.0f) : 1.0f;
    return startWidth + (endWidth - startWidth) * t;
}

void TrailRenderer::Step(float dt) {
    if (store.empty()) store.resize(static_cast<std::size_t>(std::max(2, maxPoints)));
    // Newest first; the old ones age and drop off the end.
    for (std::size_t i = 0; i < count; ++i) store[i].age += dt;
    while (count > 0 && store[count - 1].age > time) --count;
    if (!emitting) return;
    const glm::vec3 here = transform().position();
    if (count > 0 && glm::distance(store[0].position, here) < minVertexDistance) return;
    const std::size_t kept = std::min(count, store.size() - 1);
    std::move_backward(store.begin(), store.begin() + static_cast<std::ptrdiff_t>(kept),
                       store.begin() + static_cast<std::ptrdiff_t>(kept + 1));
    store[0] = {here, 0.0f};
    count = kept + 1;
}

void TrailRenderer::OnLateFrame() { Step(static_cast<float>(Time::deltaTime())); }

}  // namespace engine
