#include "platform/render/TrailRenderer.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cstring>

namespace engine {

TrailRenderer::TrailRenderer() {
    material = Material::Create(glm::vec4(1.0f), false);
    material->transparent = true;
}

void TrailRenderer::Resize() {
    store.resize(static_cast<std::size_t>(std::max(2, maxPoints)));
    ages.resize(store.size());
}

void TrailRenderer::OnEnabled() {
    Resize();
    Clear();
}

void TrailRenderer::HandOutAges() const {
    agesStale = false;
    for (std::size_t i = 0; i < count; ++i) store[i].age = ages[i];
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
    if (store.empty()) Resize();
    // Newest first; the old ones age and drop off the end. Four ages at a
    // time; the same addition as one at a time.
    using Lanes = float __attribute__((vector_size(16)));
    float* age = ages.data();
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        Lanes v;
        std::memcpy(&v, age + i, sizeof v);
        v += dt;
        std::memcpy(age + i, &v, sizeof v);
    }
    for (; i < count; ++i) age[i] += dt;
    if (count > 0) agesStale = true;
    while (count > 0 && age[count - 1] > time) --count;
    if (!emitting) return;
    const glm::vec3 here = transform().position();
    if (count > 0 && glm::distance(store[0].position, here) < minVertexDistance) return;
    const std::size_t kept = std::min(count, store.size() - 1);
    std::move_backward(store.begin(), store.begin() + static_cast<std::ptrdiff_t>(kept),
                       store.begin() + static_cast<std::ptrdiff_t>(kept + 1));
    std::move_backward(ages.begin(), ages.begin() + static_cast<std::ptrdiff_t>(kept),
                       ages.begin() + static_cast<std::ptrdiff_t>(kept + 1));
    store[0] = {here, 0.0f};
    ages[0] = 0.0f;
    count = kept + 1;
}

// A trail is only ever seen: where nothing is shown it is not laid, and it
// rests off the late walk until frames are shown.
void TrailRenderer::OnLateFrame() {
    if (RestsLateUnseen()) return;
    Step(static_cast<float>(Time::deltaTime()));
}

}  // namespace engine
