/*
 * Checks how a stage index becomes a theme, how the chosen colours reach the camera and the
 * followers, and how followers of the road colour treat indices beyond their lists. The fixture
 * builds themes whose colours encode their index, so a test can tell from a colour which theme was
 * taken. Theme changes go through ColorManager::Set and road colours through
 * EnvironmentController's event; fades then need running time to finish. The gradient test stands
 * apart and works on plain values without a scene.
 */
#include "gameplay/ColorManager.h"
#include "tests/support/GameTest.h"

#include "gameplay/ColorSprite.h"
#include "gameplay/EnvironmentController.h"
#include "gameplay/MaterialColorChange.h"
#include "gameplay/ParticleColorFollowers.h"
#include "platform/engine/GameObject.h"

namespace {

class ColorThemeTest : public GameTest {
protected:
    ColorManager* themes = nullptr;
    engine::Camera* camera = nullptr;

    // Red grows by 0.1 per theme here, and green does the same in Light. Theme 2 therefore has a
    // sky red of 0.2 and a highlight green of 0.2.
    static glm::vec4 Sky(int i) { return {0.1f * static_cast<float>(i), 0.0f, 0.0f, 1.0f}; }
    static glm::vec4 Light(int i) { return {0.0f, 0.1f * static_cast<float>(i), 1.0f, 1.0f}; }

    // The base fixture is set up first because objects are created here. The manager stays
    // inactive until its themes and camera are assigned, so it never wakes up half filled.
    void SetUp() override {
        GameTest::SetUp();
        engine::GameObject* object = engine::GameObject::Create("Themes");
        object->SetActive(false);
        themes = object->AddComponent<ColorManager>();
        for (int i = 0; i < 6; ++i) themes->colorTheme.emplace_back(Sky(i), Light(i));
        camera = engine::GameObject::Create("Camera")->AddComponent<engine::Camera>();
        themes->cameraBackgound = camera;
        object->SetActive(true);
        themes->TakeTheme();
    }
};

TEST_F(ColorThemeTest, StageIndicesWrapOverTheThemesAndTheSkyFadesToTheMainColour) {
    std::vector<int> heard;
    auto listening = ColorManager::OnColorChanged.Add(
        [&](glm::vec4 main, glm::vec4, float time, float delay) {
            // Turns the sky's red back into the theme index: 0.1 * 10 gives 1. Rounding is needed
            // because the float product may lie slightly beside the whole number.
            heard.push_back(static_cast<int>(std::lround(main.r * 10.0f)));
            EXPECT_FLOAT_EQ(time, 0.25f);
            EXPECT_FLOAT_EQ(delay, 0.01f);
        });
    // With six themes, 13 wraps to 1. The colours and the announcement are checked before a frame
    // runs, so Set itself must update and announce them; just the camera fades.
    ColorManager::Set(13);
    EXPECT_EQ(themes->currentIndex, 1);
    EXPECT_EQ(ColorManager::MainColor, Sky(1));
    EXPECT_EQ(ColorManager::HighlightColor, Light(1));
    EXPECT_EQ(heard, std::vector<int>{1}) << "announced before any fade";
    // The delay of 0.01 and the fade of 0.25 end after 0.26 seconds, so 0.3 covers both and the
    // camera must match the target exactly.
    RunSeconds(0.3);
    EXPECT_EQ(camera->backgroundColor, Sky(1));
    // In C++ -1 % 6 is -1, so a bare remainder would index before the list. The wrap has to bring
    // it to 5.
    ColorManager::Set(-1);
    EXPECT_EQ(themes->currentIndex, 5);
}

TEST_F(ColorThemeTest, SpriteFollowersFadeToTheHighlightAndKeepTheirAlpha) {
    engine::GameObject* object = engine::GameObject::Create("Badge");
    auto* sprite = object->AddComponent<engine::SpriteRenderer>();
    sprite->color = {1.0f, 1.0f, 1.0f, 0.5f};
    object->AddComponent<ColorSprite>();
    RunFrames(1);
    ColorManager::Set(2);
    RunSeconds(0.3);
    EXPECT_NEAR(sprite->color.g, Light(2).g, 1e-5f);
    EXPECT_NEAR(sprite->color.b, Light(2).b, 1e-5f);
    EXPECT_FLOAT_EQ(sprite->color.a, 0.5f);
    // The second fade starts from the result of the first, so an alpha that moved towards the
    // highlight's 1 would show here at the latest.
    ColorManager::Set(4);
    RunSeconds(0.3);
    EXPECT_FLOAT_EQ(sprite->color.a, 0.5f);
}

TEST(GradientKeys, FewerAlphaKeysThanColourKeysAreReadSafely) {
    engine::Gradient gradient;
    gradient.colorKeys = {{{1, 0, 0}, 0.0f}, {{0, 1, 0}, 0.5f}, {{0, 0, 1}, 1.0f}};
    gradient.alphaKeys = {{0.2f, 0.0f}, {0.6f, 1.0f}};
    EXPECT_FLOAT_EQ(gradient.FirstColor().a, 0.2f);
    // The second colour key sits at 0.5 and takes the alpha key with the same index, 0.6. Blending
    // the alpha by time would give 0.4 instead.
    EXPECT_FLOAT_EQ(gradient.KeyColor(1).a, 0.6f) << "the key at the same position";
    EXPECT_FLOAT_EQ(gradient.LastColor().a, 0.6f) << "no third alpha key: the alpha at its time";
    EXPECT_EQ(gradient.LastColor(), glm::vec4(0, 0, 1, 0.6f));
    // Without alpha keys the colour counts as opaque, whereas a gradient without any keys gives
    // zero in all four channels.
    gradient.alphaKeys.clear();
    EXPECT_FLOAT_EQ(gradient.LastColor().a, 1.0f);
    EXPECT_EQ(engine::Gradient().LastColor(), glm::vec4(0.0f));
}

TEST_F(ColorThemeTest, RoadColourFollowersWrapTheirListAndAnEmptyListDoesNothing) {
    engine::GameObject::Create("Environment")->AddComponent<EnvironmentController>();
    auto material = engine::Material::Create({0.5f, 0.5f, 0.5f, 1.0f});
    auto* follower = engine::GameObject::Create("Floor")->AddComponent<MaterialColorChange>();
    follower->material = material;
    follower->colors = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    // No frame has run yet, so the follower must be listening as soon as it is added. Index 4
    // wraps to 1 in the list of three, and the zero fade shows green at once.
    EnvironmentController::OnColorChanged.Invoke(4, 0.0f);
    EXPECT_EQ(material->GetColor("Tint"), glm::vec4(0, 1, 0, 1));
    EnvironmentController::OnColorChanged.Invoke(2, 1.0f);
    RunSeconds(0.5);
    // Blue rises from 0 to 1 within one second. The wide bounds ask only that the fade is well
    // under way, not for an exact value at half time.
    EXPECT_GT(material->color.b, 0.3f);
    EXPECT_LT(material->color.b, 0.7f) << "half way through the fade";
    RunSeconds(0.6);
    EXPECT_EQ(material->color, glm::vec4(0, 0, 1, 1));
    follower->colors.clear();
    EnvironmentController::OnColorChanged.Invoke(1, 0.0f);
    EXPECT_EQ(material->color, glm::vec4(0, 0, 1, 1));
}

TEST_F(ColorThemeTest, StartColoursTakeOnlyIndicesInsideTheirListWhileTheOthersWrap) {
    engine::GameObject::Create("Environment")->AddComponent<EnvironmentController>();
    const std::vector<glm::vec4> three = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    engine::GameObject* object = engine::GameObject::Create("Motes");
    auto* system = object->AddComponent<engine::ParticleSystem>();
    system->startColor = glm::vec4(0.5f);
    object->AddComponent<ParticleStartColorChange>()->startColors = three;
    auto* camera = engine::GameObject::Create("Sky")->AddComponent<engine::Camera>();
    auto* sky = camera->gameObject().AddComponent<CameraColorChangeComponent>();
    sky->colors = three;
    // The same event is treated in two ways: the particle follower drops 4 because its list ends
    // at 2, while the camera follower wraps it to 1.
    EnvironmentController::OnColorChanged.Invoke(4, 0.0f);
    EXPECT_EQ(system->startColor, glm::vec4(0.5f)) << "4 is beyond three colours";
    EXPECT_EQ(camera->backgroundColor, three[1]) << "wrapped";
    // Index 2 lies inside both lists, so both followers must reach the same colour. The run ends
    // just after the one second fade.
    EnvironmentController::OnColorChanged.Invoke(2, 1.0f);
    RunSeconds(1.05);
    EXPECT_EQ(system->startColor, three[2]);
    EXPECT_EQ(camera->backgroundColor, three[2]);
}

}  // namespace
