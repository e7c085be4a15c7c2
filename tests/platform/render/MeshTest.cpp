/*
 * Exercises Mesh from outside: built-in shapes, the validity check, versions and ids, deferred
 * building, recalculated normals and the self-shadow test. One table of shapes feeds both the
 * count test and the winding test, so a shape added there is covered by both. The helpers further
 * down derive harder meshes from the cube by editing its positions, normals or indices. The
 * shapes' triangles run clockwise seen from the front, in a left-handed space where the quad faces
 * -Z.
 */
#include "RenderTestKit.h"

#include "platform/render/Mesh.h"

#include <functional>

using engine::Mesh;

namespace {

// The mesh comes from a function, so it is built inside the test that uses it and not while the
// table is set up.
struct PrimitiveCase {
    const char* name;
    std::function<std::shared_ptr<Mesh>()> make;
    std::size_t vertices;
    std::size_t indices;
};

// The counts follow from the grids. A plane of 10 has 11 * 11 = 121 vertices and 10 * 10 * 6 = 600
// indices. A sphere repeats its seam column, hence 25 * 17, and its two pole rows have one
// triangle per segment instead of two, hence 2 * 16 - 2 = 30 triangles per segment. A cylinder has
// two side rings of 25 and two caps of 25 rim vertices plus a centre. The tiny sphere shows the
// minimum: 3 segments and 2 rings.
const PrimitiveCase primitives[] = {
    {"cube", [] { return Mesh::CreateCube(); }, 24, 36},
    {"quad", [] { return Mesh::CreateQuad(); }, 4, 6},
    {"plane", [] { return Mesh::CreatePlane(10); }, 121, 600},
    {"sphere", [] { return Mesh::CreateSphere(24, 16); }, 25 * 17, 24 * 30 * 3},
    {"cylinder", [] { return Mesh::CreateCylinder(24); }, 2 * 25 + 2 * 26, 24 * 12},
    // Below the minimum the counts are clamped, not left degenerate.
    {"tinySphere", [] { return Mesh::CreateSphere(0, 0); }, 4 * 3, 3 * 2 * 3},
};

TEST(MeshTest, PrimitivesHaveTheirCountsAndValidData) {
    for (const PrimitiveCase& primitive : primitives) {
        SCOPED_TRACE(primitive.name);
        const std::shared_ptr<Mesh> mesh = primitive.make();
        EXPECT_EQ(mesh->vertexCount(), primitive.vertices);
        EXPECT_EQ(mesh->indices().size(), primitive.indices);
        EXPECT_TRUE(mesh->IsValid());
        // Checked apart from IsValid, which also accepts a mesh without normals or uvs.
        ASSERT_EQ(mesh->normals().size(), mesh->vertexCount());
        ASSERT_EQ(mesh->uvs().size(), mesh->vertexCount());
        for (const glm::vec3& n : mesh->normals()) EXPECT_NEAR(glm::length(n), 1.0f, 1e-5f);
        for (const glm::vec2& uv : mesh->uvs()) {
            EXPECT_TRUE(uv.x >= 0.0f && uv.x <= 1.0f && uv.y >= 0.0f && uv.y <= 1.0f);
        }
    }
}

// A wrong winding makes faces vanish under back-face culling.
TEST(MeshTest, PrimitiveTrianglesWindClockwiseFromOutside) {
    for (const PrimitiveCase& primitive : primitives) {
        SCOPED_TRACE(primitive.name);
        const std::shared_ptr<Mesh> mesh = primitive.make();
        const auto& p = mesh->positions();
        const auto& n = mesh->normals();
        const auto& index = mesh->indices();
        int wrong = 0, degenerate = 0;
        // Adding to t rather than subtracting from the unsigned size keeps an empty index list
        // from wrapping round to a huge bound.
        for (std::size_t t = 0; t + 2 < index.size(); t += 3) {
            // For a clockwise triangle this product points outward here: (0,0,0), (0,1,0), (1,1,0)
            // gives (0,0,-1), towards a viewer at -Z.
            const glm::vec3 face = glm::cross(p[index[t + 1]] - p[index[t]], p[index[t + 2]] - p[index[t]]);
            if (glm::length(face) < 1e-7f) ++degenerate;
            // Only the sign matters, so the three vertex normals are summed without normalizing. A
            // triangle without area gives 0 and counts as wrong too.
            if (glm::dot(face, n[index[t]] + n[index[t + 1]] + n[index[t + 2]]) <= 0.0f) ++wrong;
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(degenerate, 0);
    }
}

TEST(MeshTest, PrimitivesHaveTheirShapes) {
    const auto sphere = Mesh::CreateSphere();
    for (const glm::vec3& p : sphere->positions()) EXPECT_NEAR(glm::length(p), 0.5f, 1e-5f);
    const auto cube = Mesh::CreateCube();
    // On the surface of a unit cube the largest absolute coordinate is one half, whichever face
    // the vertex belongs to.
    for (const glm::vec3& p : cube->positions())
        EXPECT_FLOAT_EQ(glm::max(glm::max(std::abs(p.x), std::abs(p.y)), std::abs(p.z)), 0.5f);
    const auto quad = Mesh::CreateQuad();
    for (std::size_t i = 0; i < quad->vertexCount(); ++i) {
        EXPECT_EQ(quad->positions()[i].z, 0.0f);
        EXPECT_EQ(quad->normals()[i], glm::vec3(0, 0, -1));
    }
    const auto plane = Mesh::CreatePlane();
    for (const glm::vec3& p : plane->positions()) {
        EXPECT_EQ(p.y, 0.0f);
        EXPECT_LE(glm::max(std::abs(p.x), std::abs(p.z)), 5.0f + 1e-5f);
    }
    const auto cylinder = Mesh::CreateCylinder();
    for (const glm::vec3& p : cylinder->positions()) EXPECT_LE(std::abs(p.y), 1.0f);
}

TEST(MeshTest, InvalidDataIsDetected) {
    struct Case {
        const char* name;
        std::size_t normals;
        std::size_t uvs;
        std::vector<std::uint32_t> indices;
        bool valid;
    };
    // With three vertices, 3 is the first index out of range. Normals and uvs may be missing
    // altogether, but once given they must match the vertex count exactly, neither short nor long.
    const Case cases[] = {
        {"whole", 3, 3, {0, 1, 2}, true},
        {"noNormalsOrUvs", 0, 0, {0, 2, 1}, true},
        {"indexOutOfRange", 3, 3, {0, 1, 3}, false},
        {"partialTriangle", 3, 3, {0, 1, 2, 0}, false},
        {"normalsShort", 2, 3, {0, 1, 2}, false},
        {"uvsLong", 3, 4, {0, 1, 2}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh mesh;
        mesh.SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}}, std::vector<glm::vec3>(c.normals, glm::vec3(0, 0, -1)),
                         std::vector<glm::vec2>(c.uvs));
        mesh.SetIndices(c.indices);
        EXPECT_EQ(mesh.IsValid(), c.valid);
    }
}

TEST(MeshTest, EditsRaiseTheVersionAndCopiesAreNewMeshes) {
    Mesh mesh;
    const std::uint64_t before = mesh.version();
    mesh.SetVertices({{0, 0, 0}});
    EXPECT_GT(mesh.version(), before);
    // Taken again between the edits, so that the second one must raise the version by itself, even
    // though it sets an empty list on a mesh that had no indices.
    const std::uint64_t afterVertices = mesh.version();
    mesh.SetIndices({});
    EXPECT_GT(mesh.version(), afterVertices);

    const Mesh copy(mesh);
    EXPECT_NE(copy.id(), mesh.id());
    EXPECT_EQ(copy.positions(), mesh.positions());
}

TEST(MeshTest, DeferredDataIsBuiltOnceOnFirstReadAsIfItWereThereFromTheStart) {
    int builds = 0;
    // Each call gives a new mesh that is still unbuilt, while all of them share one counter. The
    // builder refers to the local counter, so these meshes must not be first read after the test
    // ends.
    const auto make = [&builds] {
        return Mesh::Deferred([&builds](Mesh& mesh) {
            ++builds;
            mesh.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
            mesh.SetIndices({0, 1, 2});
        });
    };
    const auto mesh = make();
    // Asking for the version must not run the builder, which the count of 0 below confirms.
    const std::uint64_t version = mesh->version();
    EXPECT_EQ(builds, 0);
    EXPECT_EQ(mesh->vertexCount(), 3u);
    EXPECT_EQ(mesh->indices().size(), 3u);
    EXPECT_TRUE(mesh->IsValid());
    EXPECT_EQ(builds, 1);
    // Filling in is no edit: a GL copy made at this version stays right.
    EXPECT_EQ(mesh->version(), version);

    // A copy and an edit see the built data.
    const Mesh copy(*make());
    EXPECT_EQ(copy.positions(), mesh->positions());
    const auto edited = make();
    // Only the indices are replaced, so the vertices still have to come from the builder, and a
    // build run after the edit would overwrite the new indices.
    edited->SetIndices({2, 1, 0});
    EXPECT_EQ(edited->vertexCount(), 3u);
    EXPECT_GT(edited->version(), version);
    // One build each for the first mesh, the source of the copy and the edited mesh.
    EXPECT_EQ(builds, 3);

    const auto cleared = make();
    // Clearing drops the pending builder: the read that follows finds no vertices, and the count
    // stays at 3.
    cleared->Clear();
    EXPECT_EQ(cleared->vertexCount(), 0u);
    EXPECT_EQ(builds, 3);
}

TEST(MeshTest, RecalculatedNormalsFollowTheWinding) {
    Mesh mesh;
    // Clockwise as seen from -Z, plus one vertex no triangle uses.
    mesh.SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {5, 5, 5}});
    mesh.SetIndices({0, 1, 2});
    mesh.RecalculateNormals();
    ASSERT_EQ(mesh.normals().size(), 4u);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(rendertest::Near(mesh.normals()[i], {0, 0, -1}, 1e-6f));
    // No triangle adds to this vertex, so its sum is zero and cannot be normalized; it gets
    // straight up instead, which keeps its normal at unit length.
    EXPECT_EQ(mesh.normals()[3], glm::vec3(0, 1, 0));
    EXPECT_TRUE(mesh.IsValid());
}

}  // namespace

namespace {

// Two unit cubes side by side with a gap: flat faces, not one convex shape.
std::shared_ptr<Mesh> TwoCubes() {
    const auto cube = Mesh::CreateCube();
    std::vector<glm::vec3> positions = cube->positions(), normals = cube->normals();
    std::vector<std::uint32_t> indices = cube->indices();
    const auto count = static_cast<std::uint32_t>(positions.size());
    for (std::uint32_t i = 0; i < count; ++i) {
        // The first cube spans -0.5 to 0.5 in x and this one 1.5 to 2.5, which leaves a gap of 1.
        positions.push_back(cube->positions()[i] + glm::vec3(2.0f, 0.0f, 0.0f));
        normals.push_back(cube->normals()[i]);
    }
    // Walks the cube's own list, since appending to the vector being walked would invalidate the
    // loop. The offset of 24 makes the second cube's triangles use the appended vertices.
    for (std::uint32_t index : cube->indices()) indices.push_back(index + count);
    auto mesh = std::make_shared<Mesh>();
    mesh->SetVertices(std::move(positions), std::move(normals));
    mesh->SetIndices(std::move(indices));
    return mesh;
}

// A cube whose normals point out of its corners, as a rounded shape's would.
std::shared_ptr<Mesh> SmoothedCube() {
    auto mesh = Mesh::CreateCube();
    std::vector<glm::vec3> normals;
    // No corner lies at the origin, so the length is never zero; (0.5, 0.5, 0.5) becomes about
    // 0.577 on each axis.
    for (const glm::vec3& p : mesh->positions()) normals.push_back(glm::normalize(p));
    mesh->SetVertices(mesh->positions(), std::move(normals), mesh->uvs());
    return mesh;
}

}  // namespace

TEST(MeshTest, OnlyConvexFlatShadedMeshesAreFreeOfTheirOwnShadow) {
    // The failing cases each break one condition: the smoothed cube keeps the cube's geometry and
    // changes only its normals, while the two cubes keep flat normals but can shade each other.
    const struct {
        const char* name;
        std::function<std::shared_ptr<Mesh>()> make;
        bool free;
    } cases[] = {
        {"cube", [] { return Mesh::CreateCube(); }, true},
        {"quad", [] { return Mesh::CreateQuad(); }, true},
        // Smooth normals light a face turned from the light at the terminator.
        {"sphere", [] { return Mesh::CreateSphere(); }, false},
        {"smoothed cube", SmoothedCube, false},
        {"two cubes", TwoCubes, false},
        {"no normals", [] { auto m = Mesh::CreateCube(); m->SetVertices(m->positions()); return m; }, false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.make()->SelfShadowFree(), c.free) << c.name;
    // Worked out again after an edit.
    const auto cube = Mesh::CreateCube();
    // Asking before the edit matters: an answer kept from here would show up as a wrong result
    // below.
    ASSERT_TRUE(cube->SelfShadowFree());
    cube->SetVertices(cube->positions(), SmoothedCube()->normals());
    EXPECT_FALSE(cube->SelfShadowFree());
}
