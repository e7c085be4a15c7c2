/*
 * Turns lists of flat faces into flat-shaded triangle meshes. Each shape's fill function lists the
 * corners of its solid's faces and hands them, with a point inside the solid, through FillConvex
 * to a Builder, which orders each face's points, winds them outward and moves the result into the
 * mesh. Corners may therefore come in any order, but the solid must be convex and the inside point
 * strictly within it. The public methods only wrap these fills in deferred meshes.
 */
#include "platform/render/ShapeMeshes.h"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Faces share no vertices, so a corner keeps a separate normal for each face it belongs to: a
// plain box ends with 24 vertices, not 8.
struct Builder {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;
    std::vector<std::uint32_t> indices;

    // Sorted round its centre and fanned, so any point order serves.
    void Face(std::vector<glm::vec3> points, const glm::vec3& inside) {
        if (points.size() < 3) return;
        glm::vec3 centre(0.0f);
        for (const glm::vec3& p : points) centre += p;
        centre /= static_cast<float>(points.size());
        glm::vec3 axis = centre - inside;
        // A face centred on `inside` has no outward direction to normalise, so it is left out.
        if (glm::length(axis) < 1e-6f) return;
        axis = glm::normalize(axis);
        // Points from the centre toward the first point as given, less its part along the axis;
        // taken before the sort moves that point. With `v` it spans the plane the angles are
        // measured in.
        glm::vec3 u = points[0] - centre;
        u = glm::normalize(u - axis * glm::dot(u, axis));
        const glm::vec3 v = glm::cross(axis, u);
        std::sort(points.begin(), points.end(), [&](const glm::vec3& a, const glm::vec3& b) {
            return std::atan2(glm::dot(a - centre, v), glm::dot(a - centre, u)) <
                   std::atan2(glm::dot(b - centre, v), glm::dot(b - centre, u));
        });
        // Three sorted points stand for the whole face, so they must be distinct and not on one
        // line.
        glm::vec3 normal = glm::cross(points[1] - points[0], points[2] - points[0]);
        const bool flip = glm::dot(normal, axis) < 0.0f;
        normal = glm::normalize(flip ? -normal : normal);
        const auto base = static_cast<std::uint32_t>(positions.size());
        for (const glm::vec3& p : points) {
            positions.push_back(p);
            normals.push_back(normal);
            // One world unit is one uv unit, with the centre at (0.5, 0.5): a point 0.25 along `u`
            // gets (0.75, 0.5).
            uvs.emplace_back(glm::dot(p - centre, u) + 0.5f, glm::dot(p - centre, v) + 0.5f);
        }
        // Four points give the triangles (0, 1, 2) and (0, 2, 3) when not flipped, each offset by
        // `base`.
        for (std::uint32_t i = 1; i + 1 < points.size(); ++i) {
            // Clockwise from outside: the mesh's front-face rule.
            if (flip) indices.insert(indices.end(), {base, base + i + 1, base + i});
            else indices.insert(indices.end(), {base, base + i, base + i + 1});
        }
    }

    // Moves the lists out, so a Builder serves one mesh.
    void Fill(Mesh& mesh) {
        mesh.SetVertices(std::move(positions), std::move(normals), std::move(uvs));
        mesh.SetIndices(std::move(indices));
    }
};

// Starts on +x and turns toward +z: Ring(1, 4, 0.5, 0) is about (0, 0, 0.5).
glm::vec3 Ring(int i, int sides, float radius, float y) {
    const float angle = glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(sides);
    return {radius * std::cos(angle), y, radius * std::sin(angle)};
}

void FillConvex(Mesh& mesh, const std::vector<std::vector<glm::vec3>>& faces, const glm::vec3& inside) {
    Builder builder;
    for (const auto& face : faces) builder.Face(face, inside);
    builder.Fill(mesh);
}

void FillBevelBox(Mesh& mesh, const glm::vec3& size, float bevel) {
    const glm::vec3 h = glm::abs(size) * 0.5f;
    // The 0.95 keeps the flat faces from shrinking to lines: a 2 x 1 x 1 box with bevel 1 gets
    // 0.475, which leaves 0.025 of its smaller half sides.
    const float r = std::clamp(bevel, 0.0f, std::min({h.x, h.y, h.z}) * 0.95f);
    std::vector<std::vector<glm::vec3>> faces;
    const auto point = [](int i, float a, int j, float b, int k, float c) {
        glm::vec3 p;
        p[i] = a;
        p[j] = b;
        p[k] = c;
        return p;
    };
    for (int i = 0; i < 3; ++i) {
        // Bevels pair an axis only with the next one, so each of the 12 edges is cut once; the
        // pair (i, k) comes up when the loop reaches k.
        const int j = (i + 1) % 3, k = (i + 2) % 3;
        for (float s : {-1.0f, 1.0f}) {
            std::vector<glm::vec3> face;
            for (float a : {-1.0f, 1.0f})
                for (float b : {-1.0f, 1.0f}) face.push_back(point(i, s * h[i], j, a * (h[j] - r), k, b * (h[k] - r)));
            faces.push_back(face);
            if (r <= 0.0f) continue;
            // The bevel between this face and the next axis' faces.
            for (float t : {-1.0f, 1.0f}) {
                std::vector<glm::vec3> edge;
                for (float c : {-1.0f, 1.0f}) {
                    edge.push_back(point(i, s * h[i], j, t * (h[j] - r), k, c * (h[k] - r)));
                    edge.push_back(point(i, s * (h[i] - r), j, t * h[j], k, c * (h[k] - r)));
                }
                faces.push_back(edge);
            }
        }
    }
    if (r > 0.0f) {
        // A triangle closes the gap where three bevels meet; with 6 sides and 12 bevels that makes
        // 26 faces.
        for (float x : {-1.0f, 1.0f})
            for (float y : {-1.0f, 1.0f})
                for (float z : {-1.0f, 1.0f})
                    faces.push_back({{x * h.x, y * (h.y - r), z * (h.z - r)},
                                     {x * (h.x - r), y * h.y, z * (h.z - r)},
                                     {x * (h.x - r), y * (h.y - r), z * h.z}});
    }
    FillConvex(mesh, faces, glm::vec3(0.0f));
}

void FillGem(Mesh& mesh, int sides, float height) {
    sides = std::clamp(sides, 3, 64);
    // The widest ring lies at y 0, so a height of 2 spans y -1.4 to 0.6.
    const float crown = height * 0.3f;
    const float pavilion = height * 0.7f;
    std::vector<std::vector<glm::vec3>> faces;
    std::vector<glm::vec3> table;
    for (int i = 0; i < sides; ++i) table.push_back(Ring(i, sides, 0.28f, crown));
    faces.push_back(table);
    for (int i = 0; i < sides; ++i) {
        const int n = (i + 1) % sides;
        faces.push_back({Ring(i, sides, 0.28f, crown), Ring(n, sides, 0.28f, crown), Ring(n, sides, 0.5f, 0.0f),
                         Ring(i, sides, 0.5f, 0.0f)});
        faces.push_back({Ring(i, sides, 0.5f, 0.0f), Ring(n, sides, 0.5f, 0.0f), {0.0f, -pavilion, 0.0f}});
    }
    FillConvex(mesh, faces, {0.0f, 0.0f, 0.0f});
}

void FillSpike(Mesh& mesh, int sides, float height) {
    sides = std::clamp(sides, 3, 64);
    std::vector<std::vector<glm::vec3>> faces;
    std::vector<glm::vec3> base;
    for (int i = 0; i < sides; ++i) {
        base.push_back(Ring(i, sides, 0.5f, 0.0f));
        faces.push_back({Ring(i, sides, 0.5f, 0.0f), Ring((i + 1) % sides, sides, 0.5f, 0.0f), {0.0f, height, 0.0f}});
    }
    faces.push_back(base);
    // Raised off the base: a point at y 0 would be the base's own centre, and Face would drop the
    // base.
    FillConvex(mesh, faces, {0.0f, height * 0.25f, 0.0f});
}

void FillPrism(Mesh& mesh, int sides, float height) {
    sides = std::clamp(sides, 3, 64);
    std::vector<std::vector<glm::vec3>> faces;
    std::vector<glm::vec3> bottom, top;
    for (int i = 0; i < sides; ++i) {
        const int n = (i + 1) % sides;
        bottom.push_back(Ring(i, sides, 0.5f, 0.0f));
        top.push_back(Ring(i, sides, 0.5f, height));
        faces.push_back({Ring(i, sides, 0.5f, 0.0f), Ring(n, sides, 0.5f, 0.0f), Ring(n, sides, 0.5f, height),
                         Ring(i, sides, 0.5f, height)});
    }
    faces.push_back(bottom);
    faces.push_back(top);
    // Half way up, so that the bottom and top face opposite ways and neither is centred on this
    // point.
    FillConvex(mesh, faces, {0.0f, height * 0.5f, 0.0f});
}

}  // namespace

// Built on first read: the road's kit makes every shape, a start shows few.
std::shared_ptr<Mesh> ShapeMeshes::Convex(const std::vector<std::vector<glm::vec3>>& faces, const glm::vec3& inside) {
    // Captured by value, since the fill may run after the caller's list is gone.
    return Mesh::Deferred([faces, inside](Mesh& mesh) { FillConvex(mesh, faces, inside); });
}

std::shared_ptr<Mesh> ShapeMeshes::BevelBox(const glm::vec3& size, float bevel) {
    return Mesh::Deferred([size, bevel](Mesh& mesh) { FillBevelBox(mesh, size, bevel); });
}

std::shared_ptr<Mesh> ShapeMeshes::Gem(int sides, float height) {
    // The count is kept as given and clamped once the fill runs: 2 becomes 3, 100 becomes 64.
    return Mesh::Deferred([sides, height](Mesh& mesh) { FillGem(mesh, sides, height); });
}

std::shared_ptr<Mesh> ShapeMeshes::Spike(int sides, float height) {
    return Mesh::Deferred([sides, height](Mesh& mesh) { FillSpike(mesh, sides, height); });
}

std::shared_ptr<Mesh> ShapeMeshes::Prism(int sides, float height) {
    return Mesh::Deferred([sides, height](Mesh& mesh) { FillPrism(mesh, sides, height); });
}

}  // namespace engine
