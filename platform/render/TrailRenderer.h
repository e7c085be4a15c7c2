#pragma once
// A fading trail behind a moving object: the positions of the last `time`
// seconds, drawn as camera-facing dots that shrink and fade with age. The
// point store is sized once, so a running trail allocates nothing.
#include "platform/engine/Component.h"
#include "platform/render/Gradient.h"
#include "platform/render/Material.h"

#include <glm/vec3.hpp>

#include <memory>
#include <span>
#include <vector>

namespace engine {

struct TrailPoint {
    glm::vec3 position{0.0f};
    float age = 0.0f;
};

class TrailRenderer : public Component {
public:
    TrailRenderer();
    TrailRenderer(const TrailRenderer& other) = default;
    std::unique_ptr<Component> Clone() const override { return std::make_unique<TrailRenderer>(*this); }

    float time = 0.4f;
    float startWidth = 0.5f;
    float endWidth = 0.0f;
    // A new point once the object has moved this far.
    float minVertexDistance = 0.15f;
    int maxPoints = 48;
    ColorGradient colorGradient{glm::vec4(1.0f), glm::vec4(1.0f, 1.0f, 1.0f, 0.0f)};
    std::shared_ptr<Material> material;
    bool emitting = true;

    void Clear();
    // Newest first. The ages are brought up to date here.
    std::span<const TrailPoint> points() const {
        if (agesStale) HandOutAges();
        return {store.data(), count};
    }
    // Colour and width of a point of this age.
    glm::vec4 ColorAt(float age) const;
    float WidthAt(float age) const;
    void Step(float dt);

protected:
    void OnEnabled() override;
    void OnLateFrame() override;

private:
    void Resize();
    void HandOutAges() const;

    mutable std::vector<TrailPoint> store;
    // Ages per point apart from the points, so that a step counts them up
    // over a plain array, four at a time.
    std::vector<float> ages;
    mutable bool agesStale = false;
    std::size_t count = 0;
};

}  // namespace engine
