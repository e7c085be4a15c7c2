#include "platform/render/SparseQuad.h"

#include <gtest/gtest.h>

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <cmath>
#include <optional>

using engine::SparseQuad;
using engine::Texture;

namespace {

// What GL's bilinear filter with repeat reads from the texture at `uv`.
glm::vec4 Sample(const Texture& texture, glm::vec2 uv) {
    const glm::ivec2 size(texture.width(), texture.height());
    const glm::vec2 at = uv * glm::vec2(size) - 0.5f;
    const glm::vec2 low = glm::floor(at);
    const glm::vec2 f = at - low;
    const auto texel = [&](int dx, int dy) {
        const glm::ivec2 t = (glm::ivec2(low) + glm::ivec2(dx, dy)) % size;
        return texture.GetPixel((t.x + size.x) % size.x, (t.y + size.y) % size.y);
    };
    return glm::mix(glm::mix(texel(0, 0), texel(1, 0), f.x), glm::mix(texel(0, 1), texel(1, 1), f.x), f.y);
}

// The uv the mesh draws at `p` on the quad; none where no triangle holds it.
// A point on a triangle's edge is left out: `ambiguous` says so.
struct Cover {
    int triangles = 0;
    bool ambiguous = false;
    glm::vec2 uv{0.0f};
};

Cover CoverAt(const engine::Mesh& mesh, glm::vec2 p) {
    Cover cover;
    const auto& positions = mesh.positions();
    const auto& indices = mesh.indices();
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        const glm::vec2 a(positions[indices[t]]), b(positions[indices[t + 1]]), c(positions[indices[t + 2]]);
        const float area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
        const float wa = ((b.x - p.x) * (c.y - p.y) - (c.x - p.x) * (b.y - p.y)) / area;
        const float wb = ((c.x - p.x) * (a.y - p.y) - (a.x - p.x) * (c.y - p.y)) / area;
        const float wc = 1.0f - wa - wb;
        const float least = std::min({wa, wb, wc});
        if (least > 1e-5f) {
            ++cover.triangles;
            cover.uv = wa * mesh.uvs()[indices[t]] + wb * mesh.uvs()[indices[t + 1]] + wc * mesh.uvs()[indices[t + 2]];
        } else if (least > -1e-5f) {
            cover.ambiguous = true;
        }
    }
    return cover;
}

// Stars in a corner, on the edges (their filter reaches into the next
// repeat), side by side, and touching at a corner.
std::shared_ptr<Texture> Stars() {
    auto texture = std::make_shared<Texture>(16, 16, std::vector<std::uint8_t>(16 * 16 * 4, 0));
    const glm::ivec2 stars[] = {{0, 0}, {15, 15}, {0, 7}, {9, 15}, {5, 5}, {6, 5}, {9, 9}, {10, 10}, {12, 2}};
    for (std::size_t i = 0; i < std::size(stars); ++i)
        texture->SetPixel(stars[i].x, stars[i].y, glm::vec4(1.0f, 0.9f, 0.8f, 0.35f + 0.1f * static_cast<float>(i % 5)));
    return texture;
}

// Bright everywhere: the pieces would meet their own repeats.
std::shared_ptr<Texture> Dense() {
    auto texture = std::make_shared<Texture>(8, 8, std::vector<std::uint8_t>(8 * 8 * 4, 0));
    for (int y = 0; y < 8; ++y)
        for (int x = (y % 2); x < 8; x += 2) texture->SetPixel(x, y, glm::vec4(0.5f, 1.0f, 0.25f, 1.0f));
    return texture;
}

// Checks on a fine grid of the quad that the mesh draws each pixel the whole
// quad would change once, with the same texels, and nothing twice.
void ExpectSamePicture(const Texture& texture, glm::vec2 scale, glm::vec2 offset) {
    SparseQuad quad(texture, scale);
    quad.Scroll(offset);
    const engine::Mesh& mesh = *quad.mesh();
    ASSERT_TRUE(mesh.IsValid());
    const glm::ivec2 grid = glm::ivec2(scale * glm::vec2(texture.width(), texture.height()) * 5.3f);
    int seen = 0;
    for (int y = 0; y < grid.y; ++y) {
        for (int x = 0; x < grid.x; ++x) {
            const glm::vec2 p = (glm::vec2(x, y) + glm::vec2(0.37f, 0.61f)) / glm::vec2(grid) - 0.5f;
            const glm::vec4 whole = Sample(texture, (p + 0.5f) * scale + offset);
            const Cover cover = CoverAt(mesh, p);
            ASSERT_LE(cover.triangles, 1) << "blended twice at " << p.x << "," << p.y;
            if (cover.ambiguous && cover.triangles == 0) continue;
            if (whole.a == 0.0f && cover.triangles == 0) continue;
            ASSERT_EQ(cover.triangles, 1) << "a star's pixel left out at " << p.x << "," << p.y;
            const glm::vec4 drawn = Sample(texture, cover.uv);
            ASSERT_LT(glm::distance(drawn, whole), 2e-3f) << "at " << p.x << "," << p.y;
            seen += whole.a > 0.0f;
        }
    }
    EXPECT_GT(seen, 0);
}

TEST(SparseQuadTest, DrawsWhatTheWholeQuadShowsOverAWrapOfTheScroll) {
    const struct {
        const char* name;
        std::shared_ptr<Texture> texture;
        glm::vec2 scale;
    } textures[] = {{"stars", Stars(), {3.0f, 2.0f}}, {"stars once", Stars(), {1.0f, 1.0f}},
                    {"dense", Dense(), {2.0f, 1.5f}}};
    const glm::vec2 offsets[] = {{0.0f, 0.0f},  {0.0f, 0.97f},  {0.0f, 1.0f},   {0.0f, 1.03f},
                                 {0.31f, -0.02f}, {0.5f, 0.999f}, {0.0f, 37.62f}};
    for (const auto& t : textures) {
        for (const glm::vec2 offset : offsets) {
            SCOPED_TRACE(std::string(t.name) + " at " + std::to_string(offset.x) + "," + std::to_string(offset.y));
            ExpectSamePicture(*t.texture, t.scale, offset);
        }
    }
}

TEST(SparseQuadTest, PiecesStayOnTheQuadAndFaceAsItDoes) {
    SparseQuad quad(*Stars(), {3.0f, 2.0f});
    quad.Scroll({0.2f, 0.55f});
    const engine::Mesh& mesh = *quad.mesh();
    ASSERT_GT(mesh.triangleCount(), 0u);
    for (const glm::vec3& p : mesh.positions()) {
        EXPECT_LE(std::abs(p.x), 0.5f);
        EXPECT_LE(std::abs(p.y), 0.5f);
        EXPECT_EQ(p.z, 0.0f);
    }
    // Wound as the quad's own cells: culled otherwise, and the stars gone.
    const auto& v = mesh.positions();
    const auto& i = mesh.indices();
    for (std::size_t t = 0; t + 2 < i.size(); t += 3) {
        const glm::vec3 facing = glm::cross(v[i[t + 1]] - v[i[t]], v[i[t + 2]] - v[i[t]]);
        EXPECT_LT(facing.z, 0.0f);
    }
}

TEST(SparseQuadTest, AClearTextureDrawsNothing) {
    const Texture clear(8, 8, std::vector<std::uint8_t>(8 * 8 * 4, 0));
    SparseQuad quad(clear, {3.0f, 2.0f});
    quad.Scroll({0.4f, 0.4f});
    EXPECT_EQ(quad.mesh()->triangleCount(), 0u);
    EXPECT_TRUE(quad.mesh()->IsValid());
}

}  // namespace
