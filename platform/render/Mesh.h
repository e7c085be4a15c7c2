#pragma once
// Triangle mesh: positions with optional normals and uvs, and an index list.
// Front faces wind clockwise as seen from outside (the left-handed rule), so
// glm::cross(b - a, c - a) points along a triangle's outward normal.
// The GL copy is made lazily by the renderer and follows every edit.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

struct GpuMesh;

class Mesh {
public:
    Mesh();
    ~Mesh();
    // A copy is a new mesh with the same data; GL buffers are never shared.
    Mesh(const Mesh& other);
    Mesh& operator=(const Mesh&) = delete;

    // Unit cube centred on the origin, each face with its own normals and uvs.
    static std::shared_ptr<Mesh> CreateCube();
    // Radius 0.5; segments around (3..256), rings from pole to pole (2..256).
    static std::shared_ptr<Mesh> CreateSphere(int segments = 24, int rings = 16);
    // Radius 0.5, height 2 along Y, with caps; segments around (3..256).
    static std::shared_ptr<Mesh> CreateCylinder(int segments = 24);
    // 1 x 1 in the XY plane facing -Z, towards a camera looking along +Z.
    static std::shared_ptr<Mesh> CreateQuad();
    // 10 x 10 in the XZ plane facing +Y, cells x cells squares (1..256).
    static std::shared_ptr<Mesh> CreatePlane(int cells = 10);
    // A mesh whose data `build` fills on its first read (a draw, an accessor,
    // a copy or an edit), so a shape nothing shows costs nothing to make.
    static std::shared_ptr<Mesh> Deferred(std::function<void(Mesh&)> build);

    // Normals and uvs may be empty (flat up normals and zero uvs are drawn then).
    void SetVertices(std::vector<glm::vec3> positions, std::vector<glm::vec3> normals = {},
                     std::vector<glm::vec2> uvs = {});
    void SetIndices(std::vector<std::uint32_t> indices);
    // Smooth normals from the triangles; unused vertices get +Y.
    void RecalculateNormals();
    void Clear();

    const std::vector<glm::vec3>& positions() const { Realize(); return positions_; }
    const std::vector<glm::vec3>& normals() const { Realize(); return normals_; }
    const std::vector<glm::vec2>& uvs() const { Realize(); return uvs_; }
    const std::vector<std::uint32_t>& indices() const { Realize(); return indices_; }
    std::size_t vertexCount() const { Realize(); return positions_.size(); }
    std::size_t triangleCount() const { Realize(); return indices_.size() / 3; }

    // Whole triangles, indices in range and attribute counts that match:
    // the renderer skips a mesh that is not valid.
    bool IsValid() const;
    // Centre (xyz) and radius (w) of a sphere round every position, in the
    // mesh's own space; worked out again only after an edit.
    glm::vec4 boundingSphere() const;
    // The box round every position, in the mesh's own space.
    glm::vec3 boundsLow() const;
    glm::vec3 boundsHigh() const;
    // Convex, each triangle's vertex normals along its face: no part of it
    // can shadow another part, and a face turned from a light gets none of it.
    bool SelfShadowFree() const;

    // Unique per mesh; version grows with every edit.
    std::uint64_t id() const { return id_; }
    std::uint64_t version() const { return version_; }

private:
    friend class GlDevice;

    void Touch() { ++version_; }
    void Realize() const {
        if (pending_) RunPending();
    }
    void RunPending() const;

    std::vector<glm::vec3> positions_;
    std::vector<glm::vec3> normals_;
    std::vector<glm::vec2> uvs_;
    std::vector<std::uint32_t> indices_;
    std::uint64_t id_;
    std::uint64_t version_ = 1;
    // The GL copy: a cache, so filled in from const draws.
    mutable std::unique_ptr<GpuMesh> gpu_;
    // Fills the data on first read; empty once run.
    mutable std::function<void(Mesh&)> pending_;
    mutable glm::vec4 bounds_{0.0f};
    mutable glm::vec3 boxLow_{0.0f}, boxHigh_{0.0f};
    mutable std::uint64_t boundsVersion_ = 0;
    mutable bool selfShadowFree_ = false;
    mutable std::uint64_t shapeVersion_ = 0;
};

}  // namespace engine
