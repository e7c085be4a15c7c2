/*
 * Checks text drawn in the scene, from the glyph mesh of a single label to the pooled texts that a
 * manager lets rise, and the colour helpers that tint them. FloatingTextTest only makes labels;
 * FloatingTextManagerTest adds a manager with a hidden template, whose copies are taken from
 * ObjectPool and go back there when their animation ends. Refresh lays a label out at once, while
 * other tests run a frame to have it done.
 */
#include "UiTest.h"

#include "gameplay/ObjectPool.h"
#include "platform/render/Camera.h"
#include "platform/render/Gradient.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SceneText.h"
#include "ui/ColorExtend.h"
#include "ui/SceneTextEffectManager.h"

#include <glm/gtc/epsilon.hpp>

#include <algorithm>

namespace {

// Compares the four channels one by one. The default tolerance is smaller than one step of an
// 8-bit channel, about 0.0039.
bool Close(glm::vec4 a, glm::vec4 b, float eps = 1e-3f) { return glm::all(glm::epsilonEqual(a, b, eps)); }

class FloatingTextTest : public UiTest {
protected:
    engine::SceneText* Text(const std::string& name, const std::string& text) {
        auto* label = engine::GameObject::Create(name)->AddComponent<engine::SceneText>();
        label->text = text;
        return label;
    }
};

// Each inked character has a quad of its own, so nine of them make 36 vertices.
TEST_F(FloatingTextTest, LineIsLaidOutCentredOnGlyphQuadsFromTheAtlas) {
    engine::SceneText* label = Text("Score", "Perfect +1");
    label->characterSize = 1.0f;
    label->Refresh();
    engine::MeshRenderer* renderer = label->renderer();
    ASSERT_NE(renderer, nullptr);
    ASSERT_TRUE(renderer->mesh);
    // Nine inked characters; the blank only moves the pen.
    EXPECT_EQ(label->glyphCount(), 9);
    EXPECT_EQ(renderer->mesh->vertexCount(), 36u);
    EXPECT_TRUE(renderer->mesh->IsValid());
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const glm::vec3& p : renderer->mesh->positions()) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // The sum of both ends is twice the centre, so this allows the centre to be 0.075 off zero.
    // The side space of the glyphs keeps it from being exact.
    EXPECT_NEAR(minX + maxX, 0.0f, 0.15f);
    EXPECT_LT(maxY - minY, 1.2f);
    EXPECT_GT(label->width(), 2.0f);
    ASSERT_TRUE(renderer->material().mainTexture);
    EXPECT_FALSE(renderer->material().lit);
    EXPECT_TRUE(renderer->material().transparent);
    // Every quad samples inside the page.
    for (const glm::vec2& uv : renderer->mesh->uvs()) EXPECT_TRUE(uv.x >= 0 && uv.x <= 1 && uv.y >= 0 && uv.y <= 1);

    label->text = "";
    // An empty text leaves the renderer without a mesh, not with an empty one.
    label->Refresh();
    EXPECT_FALSE(renderer->mesh);
}

TEST_F(FloatingTextTest, CopiesLayOutTheirOwnTextAndTintAndFaceTheCamera) {
    auto* camera = engine::GameObject::Create("Camera")->AddComponent<engine::Camera>();
    camera->transform().SetEulerAngles({20.0f, 30.0f, 0.0f});
    engine::SceneText* model = Text("Model", "Good");
    // The model is laid out before it is copied, so the copy must make a mesh of its own and not
    // go on showing the model's text.
    RunFrames(1);
    engine::GameObject* copyObject = engine::GameObject::Instantiate(model->gameObject());
    auto* copy = copyObject->GetComponent<engine::SceneText>();
    ASSERT_NE(copy, nullptr);
    copy->text = "Miss";
    ColorExtend::SetColor(*copy, {1, 0, 0, 1});
    // Only the alpha changes, and the whole resulting colour is returned.
    EXPECT_TRUE(Close(ColorExtend::SetAlpha(*copy, 0.25f), {1, 0, 0, 0.25f}));
    RunFrames(1);
    EXPECT_NE(copy->renderer()->mesh, model->renderer()->mesh);
    EXPECT_TRUE(Close(copy->renderer()->material().color, {1, 0, 0, 0.25f}));
    EXPECT_TRUE(Close(model->renderer()->material().color, {1, 1, 1, 1}));
    EXPECT_TRUE(Close(ColorExtend::GetColor(*model), {1, 1, 1, 1}));
    const glm::quat facing = camera->transform().rotation();
    // A quaternion and its negative are the same rotation, so the size of the dot product is
    // compared, not its sign.
    EXPECT_NEAR(std::abs(glm::dot(copy->transform().rotation(), facing)), 1.0f, 1e-4f);
}

class FloatingTextManagerTest : public FloatingTextTest {
protected:
    void SetUp() override {
        FloatingTextTest::SetUp();
        managerObject = engine::GameObject::Create("FloatingTexts");
        model = Text("Template", "");
        manager = managerObject->AddComponent<SceneTextEffectManager>();
        // The template is set after the component is added but before the first frame, which is in
        // time for the pool to be filled from it.
        manager->sceneText = model;
        RunFrames(1);
    }
    engine::GameObject* managerObject = nullptr;
    engine::SceneText* model = nullptr;
    SceneTextEffectManager* manager = nullptr;
};

TEST_F(FloatingTextManagerTest, PoolIsWarmAndTheTemplateHidden) {
    EXPECT_EQ(ObjectPool::CountPooled(&model->gameObject()), 10);
    EXPECT_FALSE(model->gameObject().activeSelf());
}

TEST_F(FloatingTextManagerTest, TextRisesByTheOffsetFromWhereItSpawnsAndGoesBackToThePool) {
    // A manager standing above the origin: the text still rises, never drops.
    managerObject->transform().SetPosition({0.0f, 5.0f, 2.0f});
    engine::SceneText* text = manager->DoAnimation("+100", {1, 0.8f, 0, 1}, {1.0f, 0.5f, 0.0f});
    ASSERT_NE(text, nullptr);
    // The reference stays usable after the animation, because a text that is done is switched off
    // and kept in the pool, not destroyed.
    engine::GameObject& object = text->gameObject();
    EXPECT_TRUE(object.activeInHierarchy());
    EXPECT_EQ(object.transform().parent(), &managerObject->transform());
    EXPECT_EQ(text->text, "+100");
    EXPECT_TRUE(Close(text->color, {1, 0.8f, 0, 1}));
    // The manager's height 5 plus the offset 0.5.
    EXPECT_NEAR(object.transform().position().y, 5.5f, 1e-4f);
    RunSeconds(0.12);
    const float midway = object.transform().position().y;
    EXPECT_GT(midway, 5.5f);
    EXPECT_LT(midway, 6.5f);
    RunSeconds(0.2);
    EXPECT_FALSE(ObjectPool::IsSpawned(&object));
    EXPECT_FALSE(object.activeSelf());
    // The text came out of the ten pooled ones and went back, so the pool has neither grown nor
    // shrunk.
    EXPECT_EQ(ObjectPool::CountPooled(&model->gameObject()), 10);
}

TEST_F(FloatingTextManagerTest, WithoutATemplateNothingIsSpawned) {
    manager->sceneText = nullptr;
    EXPECT_EQ(manager->DoAnimation("x", {1, 1, 1, 1}, {0, 0, 0}), nullptr);
}

// The tint belongs to the renderer: b and the shared material stay white while a changes. The call
// applies and returns the starting colour at once, here 0.2 of the way from red to blue, which is
// 0.8 red and 0.2 blue.
TEST_F(FloatingTextTest, GradientTweenTintsOnlyTheRendererItRuns) {
    auto shared = engine::Material::Create({1, 1, 1, 1});
    auto* a = engine::GameObject::Create("A")->AddComponent<engine::MeshRenderer>(engine::Mesh::CreateCube(), shared);
    auto* b = engine::GameObject::Create("B")->AddComponent<engine::MeshRenderer>(engine::Mesh::CreateCube(), shared);
    glm::vec4 first{0};
    {
        // The gradient is gone before the first frame runs, so the tween must not depend on the
        // caller's object.
        const engine::Gradient gradient({1, 0, 0, 1}, {0, 0, 1, 1});
        first = ColorExtend::DOColor(a, gradient, 0.5f, 0.2f, 1.0f);
    }
    EXPECT_TRUE(Close(first, {0.8f, 0, 0.2f, 1}));
    EXPECT_TRUE(Close(a->color(), first));
    RunSeconds(0.25);
    EXPECT_LT(a->color().r, 0.8f);
    EXPECT_GT(a->color().b, 0.2f);
    RunSeconds(0.3);
    EXPECT_TRUE(Close(a->color(), {0, 0, 1, 1}));
    EXPECT_TRUE(Close(b->color(), {1, 1, 1, 1}));
    EXPECT_TRUE(Close(shared->color, {1, 1, 1, 1}));

    // A renderer gone in the middle of its tween ends it quietly.
    ColorExtend::DOColor(b, engine::Gradient({0, 0, 0, 1}, {1, 1, 1, 1}), 0.5f);
    engine::Object::Destroy(&b->gameObject());
    RunSeconds(0.6);
    // Without a renderer there is nothing to tint, and the colour returned is all zero.
    EXPECT_TRUE(Close(ColorExtend::DOColor(nullptr, engine::Gradient({0, 0, 0, 1}, {1, 1, 1, 1})), glm::vec4(0.0f)));
}

}  // namespace
