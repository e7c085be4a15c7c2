/*
 * Checks which renderers in a scene become draw items, in what order and with what contents. Each
 * test spawns renderers in front of the fixture's camera, builds the queue for that camera and
 * reads the opaque and transparent lists. Colours serve as name tags, so an expected order is
 * written as a list of colours. Scene or camera changes show up only after another Build, which
 * replaces the earlier items.
 */
#include "RenderTestKit.h"

#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderQueue.h"
#include "platform/render/SpriteRenderer.h"

using engine::Material;
using engine::Mesh;
using engine::MeshRenderer;
using engine::RenderQueue;
using engine::SpriteRenderer;
using rendertest::Spawn;

namespace {

class RenderQueueTest : public rendertest::RenderTest {
protected:
    void SetUp() override {
        // The base set-up goes first, before anything is spawned.
        RenderTest::SetUp();
        // Placed at z = -10, so an object at z has depth z + 10.
        camera = Spawn("Camera", {0, 0, -10})->AddComponent<engine::Camera>();
    }

    MeshRenderer* AddMesh(float z, bool transparent = false, glm::vec4 color = glm::vec4(1.0f)) {
        // A new material for each call, so colour and transparency set for one mesh do not reach
        // another.
        auto material = Material::Create(color);
        material->transparent = transparent;
        return Spawn("Mesh", {0, 0, z})->AddComponent<MeshRenderer>(cube, material);
    }

    std::vector<glm::vec4> Colors(const std::vector<engine::DrawItem>& items) {
        std::vector<glm::vec4> colors;
        for (const engine::DrawItem& item : items) colors.push_back(item.color);
        return colors;
    }

    engine::Camera* camera = nullptr;
    std::shared_ptr<Mesh> cube = Mesh::CreateCube();
    RenderQueue queue;
};

const glm::vec4 redColor{1, 0, 0, 1}, greenColor{0, 1, 0, 1}, blueColor{0, 0, 1, 1};

TEST_F(RenderQueueTest, OpaqueGoNearFirstAndBlendedFarFirst) {
    AddMesh(5, false, redColor);
    AddMesh(1, false, greenColor);
    AddMesh(1, true, blueColor);
    AddMesh(9, true, redColor);
    queue.Build(*camera);
    // The depths are 11 for green and 15 for red; among the blended ones red at 19 goes before
    // blue at 11.
    EXPECT_EQ(Colors(queue.opaque()), (std::vector<glm::vec4>{greenColor, redColor}));
    EXPECT_EQ(Colors(queue.transparent()), (std::vector<glm::vec4>{redColor, blueColor}));
    EXPECT_FLOAT_EQ(queue.opaque()[0].depth, 11.0f);
}

TEST_F(RenderQueueTest, SortingOrderComesBeforeDistanceForBlendedSurfaces) {
    AddMesh(1, true, greenColor)->sortingOrder = 2;
    AddMesh(9, true, redColor)->sortingOrder = 5;
    auto* sprite = Spawn("Sprite", {0, 0, 20})->AddComponent<SpriteRenderer>();
    sprite->color = blueColor;
    queue.Build(*camera);
    // By distance alone the order would be blue at 30, red at 19, green at 11. The sorting orders
    // 2 and 5 put green before red, and the sprite, left at its default order, comes first.
    EXPECT_EQ(Colors(queue.transparent()), (std::vector<glm::vec4>{blueColor, greenColor, redColor}));
}

TEST_F(RenderQueueTest, HiddenRenderersAreLeftOut) {
    AddMesh(1)->SetEnabled(false);
    AddMesh(2)->gameObject().SetActive(false);
    AddMesh(3)->mesh = nullptr;
    MeshRenderer* otherLayer = AddMesh(4);
    otherLayer->gameObject().SetLayer(5);
    Spawn("Sprite")->AddComponent<SpriteRenderer>()->SetEnabled(false);
    AddMesh(6, false, greenColor);
    // Every layer but 5 is drawn, so of the meshes otherwise fit to draw only the one on layer 5
    // is left out.
    camera->cullingMask = ~(1u << 5);
    queue.Build(*camera);
    EXPECT_EQ(Colors(queue.opaque()), (std::vector<glm::vec4>{greenColor}));
    EXPECT_TRUE(queue.transparent().empty());
    camera->cullingMask = 1u << 5;
    queue.Build(*camera);
    // Now only the mesh on layer 5 passes. A size of 1 also shows that the green item of the first
    // build is gone.
    EXPECT_EQ(queue.size(), 1u);
}

TEST_F(RenderQueueTest, ItemsCarryTheMaterialAndTheTransform) {
    MeshRenderer* plain = Spawn("Plain", {1, 2, 3})->AddComponent<MeshRenderer>(cube);
    plain->transform().SetLocalScale({2, 2, 2});
    auto material = Material::Create(greenColor, false);
    material->mainTextureOffset = {0.25f, 0.5f};
    material->mainTextureScale = {2, 3};
    material->mainTexture = std::make_shared<engine::Texture>(2, 2);
    Spawn("Textured", {0, 0, 5})->AddComponent<MeshRenderer>(cube, material);
    queue.Build(*camera);
    ASSERT_EQ(queue.opaque().size(), 2u);
    // Lit first: the renderer without a material draws white and lit.
    const engine::DrawItem& first = queue.opaque()[0];
    EXPECT_TRUE(first.lit);
    EXPECT_EQ(first.color, glm::vec4(1.0f));
    EXPECT_EQ(first.model, plain->transform().localToWorldMatrix());
    const engine::DrawItem& second = queue.opaque()[1];
    EXPECT_FALSE(second.lit);
    EXPECT_EQ(second.texture, material->mainTexture.get());
    // Scale sits in the first two components and offset in the last two.
    EXPECT_EQ(second.uvTransform, glm::vec4(2, 3, 0.25f, 0.5f));
}

TEST_F(RenderQueueTest, SpritesAreBlendedTwoSidedQuadsSizedByTheirPicture) {
    auto* sprite = Spawn("Sprite")->AddComponent<SpriteRenderer>(std::make_shared<engine::Texture>(200, 50));
    sprite->flipX = true;
    queue.Build(*camera);
    ASSERT_EQ(queue.transparent().size(), 1u);
    const engine::DrawItem& item = queue.transparent()[0];
    EXPECT_TRUE(item.twoSided);
    EXPECT_FALSE(item.lit);
    EXPECT_EQ(item.mesh, SpriteRenderer::QuadMesh().get());
    // A picture of 200 by 50 pixels becomes 2 by 0.5 units, at 100 pixels to the unit.
    EXPECT_FLOAT_EQ(item.model[0][0], 2.0f);
    EXPECT_FLOAT_EQ(item.model[1][1], 0.5f);
    // Flipping is done in the uvs: scale -1 with offset 1 maps u = 0 to 1 and u = 1 to 0, so the
    // quad itself is not mirrored.
    EXPECT_EQ(item.uvTransform, glm::vec4(-1, 1, 1, 0));
    sprite->size = {3, 4};
    EXPECT_EQ(sprite->drawSize(), glm::vec2(3, 4));
    sprite->sprite = nullptr;
    // A size of zero means the size is taken from the picture; with no picture either, it falls
    // back to one unit.
    sprite->size = glm::vec2(0.0f);
    EXPECT_EQ(sprite->drawSize(), glm::vec2(1.0f));
}

TEST_F(RenderQueueTest, OwnMaterialTintsOneRendererAlone) {
    auto shared = Material::Create(redColor);
    MeshRenderer* a = Spawn("A")->AddComponent<MeshRenderer>(cube, shared);
    MeshRenderer* b = Spawn("B")->AddComponent<MeshRenderer>(cube, shared);
    // Setting a colour gives this renderer a material of its own first, so the shared one and its
    // other user stay red.
    a->SetColor(greenColor);
    EXPECT_EQ(a->color(), greenColor);
    EXPECT_EQ(b->color(), redColor);
    EXPECT_EQ(shared->color, redColor);
    EXPECT_NE(a->sharedMaterial(), shared);

    // A copy of a renderer with its own material gets a material of its own.
    engine::GameObject* copy = engine::GameObject::Instantiate(a->gameObject());
    auto* c = copy->GetComponent<MeshRenderer>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->mesh, cube);
    // If the copy still used the material of its source, this would turn the source blue as well.
    c->SetColor(blueColor);
    EXPECT_EQ(a->color(), greenColor);
    // While a copy of one that shares keeps sharing.
    auto* d = engine::GameObject::Instantiate(b->gameObject())->GetComponent<MeshRenderer>();
    EXPECT_EQ(d->sharedMaterial(), shared);
}

}  // namespace
