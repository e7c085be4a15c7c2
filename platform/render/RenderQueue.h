#pragma once
// What one camera draws this frame, in order: opaque surfaces (grouped by
// shader, near to far), then blended ones (by sorting order, far to near).
// Built without GL, so that the order can be checked anywhere.
#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include <memory>
#include <vector>

namespace engine {

class Camera;
class Mesh;
class Texture;

struct DrawItem {
    glm::mat4 model{1.0f};
    const Mesh* mesh = nullptr;
    const Texture* texture = nullptr;
    glm::vec4 color{1.0f};
    // Scale in xy, offset in zw.
    glm::vec4 uvTransform{1.0f, 1.0f, 0.0f, 0.0f};
    bool lit = true;
    bool transparent = false;
    // Drawn without back-face culling.
    bool twoSided = false;
    int sortingOrder = 0;
    // Distance in front of the camera, along its view axis.
    float depth = 0.0f;
};

class RenderQueue {
public:
    void Build(const Camera& camera);
    const std::vector<DrawItem>& opaque() const { return opaque_; }
    const std::vector<DrawItem>& transparent() const { return transparent_; }
    std::size_t size() const { return opaque_.size() + transparent_.size(); }

    // A round dot fading to its edge: the default picture of particles and trails.
    static const std::shared_ptr<Texture>& SoftDot();

private:
    void AddParticles(const Camera& camera, const glm::mat4& view);
    void Add(DrawItem item);
    void Sort();

    std::vector<DrawItem> opaque_;
    std::vector<DrawItem> transparent_;
};

}  // namespace engine
