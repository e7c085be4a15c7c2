/*
 * Builds the primitive shapes and answers questions about mesh geometry. A factory only stores a
 * build function; the first read or edit goes through Realize, which runs it once, and the build
 * hands its arrays over through SetVertices and SetIndices. Edits end in Touch, and the bounds and
 * the self-shadow answer are cached against version_, so a data change without Touch would leave
 * them stale. Const readers fill in the deferred data and these caches without a lock, so two
 * threads must not make the first read of one mesh together.
 */
#include "platform/render/Mesh.h"

#include "platform/render/GpuResources.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace engine {
namespace {

constexpr int maxSegments = 256;

std::uint64_t NextMeshId() {
    // Atomic, so meshes made on different threads still get different ids; counting starts at 1,
    // so 0 is not handed out at first.
    static std::atomic<std::uint64_t> next{1};
    return next++;
}

struct MeshData {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;
    std::vector<std::uint32_t> indices;

    // The three arrays grow together, so the returned index is good for all of them and the counts
    // match as IsValid demands.
    std::uint32_t Add(const glm::vec3& position, const glm::vec3& normal, const glm::vec2& uv) {
        positions.push_back(position);
        normals.push_back(normal);
        uvs.push_back(uv);
        return static_cast<std::uint32_t>(positions.size() - 1);
    }
    void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) { indices.insert(indices.end(), {a, b, c}); }

    // Moves the arrays out, so a MeshData fills one mesh and is then spent.
    void Fill(Mesh& mesh) {
        mesh.SetVertices(std::move(positions), std::move(normals), std::move(uvs));
        mesh.SetIndices(std::move(indices));
    }
};

// A flat grid facing `normal`, with `up` as the uv's v axis. u = normal x up
// is what looks like "right" from the front in a left-handed world, which
// makes each cell's triangles wind clockwise from the front.
void AddGrid(MeshData& data, const glm::vec3& center, const glm::vec3& normal, const glm::vec3& up,
             glm::vec2 size, int cells) {
    // Normal and up must be perpendicular unit vectors, or the grid comes out skewed or off size;
    // cells must be at least 1, as the uvs divide by it.
    const glm::vec3 right = glm::cross(normal, up);
    const auto first = static_cast<std::uint32_t>(data.positions.size());
    const auto row = static_cast<std::uint32_t>(cells + 1);
    for (int a = 0; a <= cells; ++a) {
        for (int b = 0; b <= cells; ++b) {
            const glm::vec2 uv{static_cast<float>(a) / cells, static_cast<float>(b) / cells};
            data.Add(center + right * ((uv.x - 0.5f) * size.x) + up * ((uv.y - 0.5f) * size.y), normal, uv);
        }
    }
    for (std::uint32_t a = 0; a < static_cast<std::uint32_t>(cells); ++a) {
        for (std::uint32_t b = 0; b < static_cast<std::uint32_t>(cells); ++b) {
            // One cell with first = 0 has row = 2, so the corners are 0, 1, 3, 2 and the triangles
            // (0, 1, 3) and (0, 3, 2).
            const std::uint32_t c0 = first + a * row + b;
            const std::uint32_t c1 = c0 + 1;
            const std::uint32_t c2 = c0 + row + 1;
            const std::uint32_t c3 = c0 + row;
            data.Triangle(c0, c1, c2);
            data.Triangle(c0, c2, c3);
        }
    }
}

// Bands of quads between rings of `columns + 1` vertices (the seam is doubled
// for the uvs). Rows run upwards and columns turn from +Z towards +X, so
// (a, c, b) and (a, d, c) face outwards. Triangles that collapse onto a pole
// are left out.
void AddBands(MeshData& data, std::uint32_t first, int rows, int columns, bool bottomPole, bool topPole) {
    const auto stride = static_cast<std::uint32_t>(columns + 1);
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            const std::uint32_t a = first + static_cast<std::uint32_t>(i) * stride + static_cast<std::uint32_t>(j);
            const std::uint32_t b = a + stride;
            const std::uint32_t c = b + 1;
            const std::uint32_t d = a + 1;
            // On the top ring of a pole b and c share one position, and on the bottom ring a and d
            // do, so the skipped triangle has no area.
            if (!(topPole && i == rows - 1)) data.Triangle(a, c, b);
            if (!(bottomPole && i == 0)) data.Triangle(a, d, c);
        }
    }
}

// Adds its own centre and rim instead of reusing the side's vertices, since the cap's normals
// point along Y and the side's point outwards.
void AddCap(MeshData& data, float y, int segments) {
    const glm::vec3 normal{0.0f, y > 0.0f ? 1.0f : -1.0f, 0.0f};
    const std::uint32_t center = data.Add({0.0f, y, 0.0f}, normal, {0.5f, 0.5f});
    for (int j = 0; j <= segments; ++j) {
        const float theta = glm::two_pi<float>() * static_cast<float>(j) / segments;
        const glm::vec2 around{std::sin(theta), std::cos(theta)};
        data.Add({0.5f * around.x, y, 0.5f * around.y}, normal, 0.5f + 0.5f * around);
    }
    for (int j = 0; j < segments; ++j) {
        const std::uint32_t p = center + 1 + static_cast<std::uint32_t>(j);
        // Rim points turn from +Z towards +X, and Z x X is +Y, so this order faces up; the lower
        // cap swaps two corners to face down.
        if (y > 0.0f) data.Triangle(center, p, p + 1);
        else data.Triangle(center, p + 1, p);
    }
}

}  // namespace

Mesh::Mesh() : id_(NextMeshId()) {}

Mesh::~Mesh() = default;

// The comma expression runs the other mesh's pending build before its first array is copied. That
// works because positions_ is declared first and so initialised first. Version, caches and GL copy
// start fresh.
Mesh::Mesh(const Mesh& other)
    : positions_((other.Realize(), other.positions_)),
      normals_(other.normals_),
      uvs_(other.uvs_),
      indices_(other.indices_),
      id_(NextMeshId()) {}

// The build runs later, perhaps long after this returns, so whatever it captures must still be
// valid then.
std::shared_ptr<Mesh> Mesh::Deferred(std::function<void(Mesh&)> build) {
    auto mesh = std::make_shared<Mesh>();
    mesh->pending_ = std::move(build);
    return mesh;
}

void Mesh::RunPending() const {
    // Meshes are only ever made non-const; the data counts as there from the
    // start, so filling it is no edit and leaves the version alone.
    auto& self = const_cast<Mesh&>(*this);
    // Emptied before the build runs: SetVertices calls Realize, which would otherwise start the
    // same build again without end. The explicit null is needed because a moved-from std::function
    // is not guaranteed to be empty.
    const auto build = std::move(self.pending_);
    self.pending_ = nullptr;
    const std::uint64_t version = version_;
    build(self);
    self.version_ = version;
}

std::shared_ptr<Mesh> Mesh::CreateCube() {
    return Deferred([](Mesh& mesh) {
        MeshData data;
        const glm::vec3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
        for (const glm::vec3& side : {x, -x, z, -z}) AddGrid(data, side * 0.5f, side, y, glm::vec2(1.0f), 1);
        // The top and bottom need another up vector, since the cross product of Y with itself is
        // zero. The six faces share no vertices, which gives 24 vertices and 12 triangles.
        AddGrid(data, y * 0.5f, y, z, glm::vec2(1.0f), 1);
        AddGrid(data, -y * 0.5f, -y, -z, glm::vec2(1.0f), 1);
        data.Fill(mesh);
    });
}

std::shared_ptr<Mesh> Mesh::CreateSphere(int segments, int rings) {
    return Deferred([segments, rings](Mesh& mesh) mutable {
        segments = std::clamp(segments, 3, maxSegments);
        rings = std::clamp(rings, 2, maxSegments);
        MeshData data;
        for (int i = 0; i <= rings; ++i) {
            // Latitude runs from -90 degrees at ring 0 to +90 at the last, so with 16 rings ring 8
            // is the equator. The default 24 x 16 sphere has 25 * 17 = 425 vertices and 720
            // triangles.
            const float phi = -glm::half_pi<float>() + glm::pi<float>() * static_cast<float>(i) / rings;
            for (int j = 0; j <= segments; ++j) {
                const float theta = glm::two_pi<float>() * static_cast<float>(j) / segments;
                const glm::vec3 normal{std::cos(phi) * std::sin(theta), std::sin(phi), std::cos(phi) * std::cos(theta)};
                data.Add(normal * 0.5f, glm::normalize(normal),
                         {static_cast<float>(j) / segments, static_cast<float>(i) / rings});
            }
        }
        AddBands(data, 0, rings, segments, true, true);
        data.Fill(mesh);
    });
}

std::shared_ptr<Mesh> Mesh::CreateCylinder(int segments) {
    return Deferred([segments](Mesh& mesh) mutable {
        segments = std::clamp(segments, 3, maxSegments);
        MeshData data;
        for (int i = 0; i <= 1; ++i) {
            for (int j = 0; j <= segments; ++j) {
                const float theta = glm::two_pi<float>() * static_cast<float>(j) / segments;
                const glm::vec3 normal{std::sin(theta), 0.0f, std::cos(theta)};
                data.Add(normal * 0.5f + glm::vec3(0.0f, i == 0 ? -1.0f : 1.0f, 0.0f), normal,
                         {static_cast<float>(j) / segments, static_cast<float>(i)});
            }
        }
        AddBands(data, 0, 1, segments, false, false);
        AddCap(data, 1.0f, segments);
        AddCap(data, -1.0f, segments);
        data.Fill(mesh);
    });
}

std::shared_ptr<Mesh> Mesh::CreateQuad() {
    return Deferred([](Mesh& mesh) {
        MeshData data;
        AddGrid(data, glm::vec3(0.0f), {0, 0, -1}, {0, 1, 0}, glm::vec2(1.0f), 1);
        data.Fill(mesh);
    });
}

std::shared_ptr<Mesh> Mesh::CreatePlane(int cells) {
    return Deferred([cells](Mesh& mesh) mutable {
        MeshData data;
        // The default 10 cells give 11 * 11 = 121 vertices and 200 triangles.
        AddGrid(data, glm::vec3(0.0f), {0, 1, 0}, {0, 0, 1}, glm::vec2(10.0f), std::clamp(cells, 1, maxSegments));
        data.Fill(mesh);
    });
}

void Mesh::SetVertices(std::vector<glm::vec3> positions, std::vector<glm::vec3> normals, std::vector<glm::vec2> uvs) {
    // A build still pending must run before the new data goes in; left for later, it would
    // overwrite this edit on the next read.
    Realize();
    positions_ = std::move(positions);
    normals_ = std::move(normals);
    uvs_ = std::move(uvs);
    Touch();
}

void Mesh::SetIndices(std::vector<std::uint32_t> indices) {
    Realize();
    indices_ = std::move(indices);
    Touch();
}

void Mesh::RecalculateNormals() {
    Realize();
    std::vector<glm::vec3> sums(positions_.size(), glm::vec3(0.0f));
    // Keeps a bad index from reaching past the arrays; a mesh that fails the check gets +Y on
    // every vertex.
    if (IsValid()) {
        for (std::size_t t = 0; t + 2 < indices_.size(); t += 3) {
            const std::uint32_t a = indices_[t], b = indices_[t + 1], c = indices_[t + 2];
            // Unnormalised, so larger triangles weigh more.
            const glm::vec3 face = glm::cross(positions_[b] - positions_[a], positions_[c] - positions_[a]);
            for (const std::uint32_t v : {a, b, c}) sums[v] += face;
        }
    }
    // Faces that cancel out leave a zero sum, which cannot be normalised, so it also becomes +Y.
    for (glm::vec3& n : sums) n = glm::length(n) > 0.0f ? glm::normalize(n) : glm::vec3(0.0f, 1.0f, 0.0f);
    normals_ = std::move(sums);
    Touch();
}

void Mesh::Clear() {
    // Dropped without being run, so a deferred shape cannot refill the mesh after it was cleared.
    pending_ = nullptr;
    positions_.clear();
    normals_.clear();
    uvs_.clear();
    indices_.clear();
    Touch();
}

// An empty mesh passes, so callers that need triangles must check for them separately.
bool Mesh::IsValid() const {
    Realize();
    const std::size_t count = positions_.size();
    if (count > UINT32_MAX) return false;
    if (!normals_.empty() && normals_.size() != count) return false;
    if (!uvs_.empty() && uvs_.size() != count) return false;
    if (indices_.size() % 3 != 0) return false;
    return std::all_of(indices_.begin(), indices_.end(), [count](std::uint32_t i) { return i < count; });
}


glm::vec4 Mesh::boundingSphere() const {
    Realize();
    // version_ starts at 1 and boundsVersion_ at 0, so the first call always computes.
    if (boundsVersion_ == version_) return bounds_;
    boundsVersion_ = version_;
    if (positions_.empty()) {
        boxLow_ = boxHigh_ = glm::vec3(0.0f);
        return bounds_ = glm::vec4(0.0f);
    }
    glm::vec3 low = positions_.front(), high = positions_.front();
    for (const glm::vec3& p : positions_) {
        low = glm::min(low, p);
        high = glm::max(high, p);
    }
    boxLow_ = low;
    boxHigh_ = high;
    // Centred on the box, so the sphere holds every position but need not be the smallest one. The
    // unit cube gives radius 0.866, half its diagonal.
    const glm::vec3 centre = (low + high) * 0.5f;
    float radius = 0.0f;
    for (const glm::vec3& p : positions_) radius = std::max(radius, glm::distance(p, centre));
    return bounds_ = glm::vec4(centre, radius);
}

glm::vec3 Mesh::boundsLow() const {
    // Called for its side effect: it refreshes the cached box if the mesh has changed.
    boundingSphere();
    return boxLow_;
}

glm::vec3 Mesh::boundsHigh() const {
    boundingSphere();
    return boxHigh_;
}

bool Mesh::SelfShadowFree() const {
    Realize();
    if (shapeVersion_ == version_) return selfShadowFree_;
    shapeVersion_ = version_;
    // Stored as false before the tests, so each early return also leaves a cached answer.
    selfShadowFree_ = false;
    if (!IsValid() || normals_.empty() || indices_.empty()) return false;
    // Scales the flatness tolerance to the mesh; the floor keeps it above zero when all positions
    // coincide.
    const float reach = std::max(glm::length(boundsHigh() - boundsLow()), 1e-6f);
    const auto flatAndConvex = [&](std::size_t t) {
        const glm::vec3& a = positions_[indices_[t]];
        const glm::vec3 face = glm::cross(positions_[indices_[t + 1]] - a, positions_[indices_[t + 2]] - a);
        // A triangle without area has no direction to test and is passed over.
        if (glm::length(face) <= 1e-12f) return true;
        const glm::vec3 outward = glm::normalize(face);
        for (std::size_t k = t; k < t + 3; ++k) {
            const glm::vec3& n = normals_[indices_[k]];
            // Allows about a quarter of a degree between vertex normal and face, so the cube
            // passes while a smooth-shaded sphere does not.
            if (glm::length(n) <= 0.0f || glm::dot(glm::normalize(n), outward) < 1.0f - 1e-5f) return false;
        }
        // Convex means no position lies in front of any triangle's plane. This compares each
        // triangle with every position, so a large mesh that passes is costly on its first call.
        return std::all_of(positions_.begin(), positions_.end(),
                            [&](const glm::vec3& p) { return glm::dot(outward, p - a) <= 1e-5f * reach; });
    };
    for (std::size_t t = 0; t + 2 < indices_.size(); t += 3)
        if (!flatAndConvex(t)) return false;
    return selfShadowFree_ = true;
}

}  // namespace engine
