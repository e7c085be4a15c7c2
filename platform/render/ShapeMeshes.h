#pragma once
// Flat-shaded convex meshes made in code for the road's pieces: slabs with
// bevelled edges, cut gems, spikes and prisms. Every face gets its own
// normals, so the facets catch the light one by one.
#include "platform/render/Mesh.h"

#include <glm/vec3.hpp>

#include <memory>
#include <vector>

namespace engine {

class ShapeMeshes {
public:
    // A box of `size` centred on the origin whose edges and corners are cut
    // by `bevel` (clamped to under half the smallest side).
    static std::shared_ptr<Mesh> BevelBox(const glm::vec3& size, float bevel);
    // A cut gem standing on its point: a flat table on top, `sides` facets
    // around (3..64), one unit across and `height` tall, centred on its girdle.
    static std::shared_ptr<Mesh> Gem(int sides, float height = 1.0f);
    // A cone on its base (y 0) with its point at y `height`, one unit across.
    static std::shared_ptr<Mesh> Spike(int sides, float height = 1.0f);
    // A regular prism on its base (y 0), one unit across and `height` tall.
    static std::shared_ptr<Mesh> Prism(int sides, float height = 1.0f);
    // Faces of a convex solid, each a list of coplanar points in any order;
    // wound and lit outward from `inside`, a point within the solid.
    static std::shared_ptr<Mesh> Convex(const std::vector<std::vector<glm::vec3>>& faces, const glm::vec3& inside);
};

}  // namespace engine
