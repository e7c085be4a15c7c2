#include "gameplay/BackgroundLoop.h"
#include "tests/support/GameTest.h"

#include "platform/engine/GameObject.h"
#include "platform/render/SparseQuad.h"

#include <algorithm>

namespace {

class BackgroundLoopTest : public GameTest {};

// The mesh's lowest point that is not on the quad's lower edge: a star's piece.
float LowestStarPiece(const engine::Mesh& mesh) {
    float lowest = 1.0f;
    for (const glm::vec3& p : mesh.positions())
        if (p.y > -0.5f) lowest = std::min(lowest, p.y);
    return lowest;
}

TEST_F(BackgroundLoopTest, ASparseSkyDriftsByItsPiecesAndNotTwiceByItsMaterial) {
    engine::Texture stars(16, 16, std::vector<std::uint8_t>(16 * 16 * 4, 0));
    stars.SetPixel(8, 8, glm::vec4(1.0f));
    auto quad = std::make_shared<engine::SparseQuad>(stars, glm::vec2(1.0f));
    auto material = engine::Material::Create(glm::vec4(1.0f), false);
    engine::GameObject* sky = engine::GameObject::Create("Sky");
    sky->AddComponent<engine::MeshRenderer>(quad->mesh(), material);
    auto* loop = sky->AddComponent<BackgroundLoop>();
    loop->scrollYSpeed = 0.1f;
    loop->sparseQuad = quad;
    RunFrames(1);
    const float before = LowestStarPiece(*quad->mesh());
    RunSeconds(1.0);
    // The texture moves up its uvs, so what it shows moves down the quad.
    EXPECT_LT(LowestStarPiece(*quad->mesh()), before - 0.05f);
    EXPECT_EQ(material->mainTextureOffset, glm::vec2(0.0f));
    sky->SetActive(false);
    EXPECT_FLOAT_EQ(LowestStarPiece(*quad->mesh()), LowestStarPiece(*engine::SparseQuad(stars, glm::vec2(1.0f)).mesh()));
}

// Frames that draw nothing leave the pieces as they were; the draw that
// follows cuts them for the offset the sky has reached.
TEST_F(BackgroundLoopTest, AnUndrawnSkyIsCutOnlyWhenItIsNextDrawn) {
    engine::Texture stars(16, 16, std::vector<std::uint8_t>(16 * 16 * 4, 0));
    stars.SetPixel(8, 8, glm::vec4(1.0f));
    auto quad = std::make_shared<engine::SparseQuad>(stars, glm::vec2(1.0f));
    const std::shared_ptr<engine::Mesh> drawn = quad->mesh();
    engine::GameObject* sky = engine::GameObject::Create("Sky");
    sky->AddComponent<engine::MeshRenderer>(drawn, engine::Material::Create(glm::vec4(1.0f), false));
    auto* loop = sky->AddComponent<BackgroundLoop>();
    loop->scrollYSpeed = 0.1f;
    loop->sparseQuad = quad;
    RunFrames(1);
    const std::uint64_t version = drawn->version();
    const float before = LowestStarPiece(*drawn);
    RunSeconds(1.0);
    EXPECT_EQ(drawn->version(), version);
    engine::SparseQuad::RefreshAll();
    EXPECT_LT(LowestStarPiece(*drawn), before - 0.05f);
}

}  // namespace
