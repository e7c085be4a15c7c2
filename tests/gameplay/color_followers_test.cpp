/*
 * Checks components that recolour an image, sprite, mesh or camera when a shared colour source
 * changes, and the backdrops that change with the stage. The colour sources are ColorManager's
 * themes and EnvironmentController's road colour event; the backdrops are driven through their own
 * Set methods. The scene tests mostly attach a follower, run a frame so that it starts, trigger a
 * change, then run past the fade and compare colours. Indices beyond a list are used on purpose,
 * since wrapping is part of what is tested.
 */
#include "gameplay/ColorGraphic.h"
#include "gameplay/ColorSharedMaterial.h"
#include "gameplay/Colors.h"
#include "gameplay/ObjectColorChangeComponent.h"
#include "gameplay/UIBackgroundColor.h"
#include "gameplay/UIBackgroundSprite.h"
#include "tests/support/GameTest.h"

#include "gameplay/ColorManager.h"
#include "gameplay/EnvironmentController.h"
#include "platform/engine/GameObject.h"
#include "platform/render/ShapeMeshes.h"
#include "platform/ui/RectTransform.h"

#include <glm/gtc/epsilon.hpp>

namespace {

// Compares the four channels separately, so a wrong alpha fails even when the colour matches. The
// tolerance covers what is left of a fade that has been stepped in frames.
bool Near(const glm::vec4& a, const glm::vec4& b) { return glm::all(glm::epsilonEqual(a, b, 1e-3f)); }

class ColorFollowersTest : public GameTest {
protected:
    // Sets up two themes whose highlights are pure red and pure green. The object stays inactive
    // until the list is filled, so the manager does not wake up with an empty one. TakeTheme then
    // makes a theme current before a test attaches its followers.
    void Themes() {
        engine::GameObject* object = engine::GameObject::Create("Themes");
        object->SetActive(false);
        auto* manager = object->AddComponent<ColorManager>();
        manager->colorTheme = {engine::ColorGradient({0.1f, 0.1f, 0.1f, 1.0f}, {1.0f, 0.0f, 0.0f, 1.0f}),
                               engine::ColorGradient({0.2f, 0.2f, 0.2f, 1.0f}, {0.0f, 1.0f, 0.0f, 1.0f})};
        object->SetActive(true);
        manager->TakeTheme();
    }

    // The colour is set before the image is returned, so a follower attached afterwards finds the
    // intended starting colour and alpha.
    engine::Image* NewImage(const char* name, const glm::vec4& color) {
        engine::GameObject* object = engine::GameObject::Create(name);
        object->AddComponent<engine::RectTransform>();
        auto* image = object->AddComponent<engine::Image>();
        image->color = color;
        return image;
    }
};

TEST_F(ColorFollowersTest, AnInterfaceGraphicFollowsTheHighlightAndKeepsItsAlpha) {
    Themes();
    engine::Image* image = NewImage("Band", {1.0f, 1.0f, 1.0f, 0.5f});
    image->gameObject().AddComponent<ColorGraphic>();
    RunFrames(1);
    // With two themes, 3 wraps to 1, the green highlight. The image starts at alpha 0.5 while the
    // highlight has alpha 1, so copying the whole colour would be noticed.
    ColorManager::Set(3);
    RunSeconds(0.5);
    EXPECT_TRUE(Near(image->color, {0.0f, 1.0f, 0.0f, 0.5f})) << "theme 1 by wrapping, alpha kept";
}

TEST_F(ColorFollowersTest, HtmlColourTextsParseOrAreIgnored) {
    // Three or four digits are the short forms, each digit standing for a doubled pair, so "#ff00"
    // reads as ff, ff, 00, 00: yellow with alpha 0. With eight digits the last pair is alpha, and
    // 80 gives 128/255. Five digits, digits that are not hexadecimal and unknown names give no
    // value.
    const struct {
        const char* text;
        std::optional<glm::vec4> color;
    } cases[] = {{"#ff0000", glm::vec4(1, 0, 0, 1)}, {"#00ff0080", glm::vec4(0, 1, 0, 128.0f / 255.0f)},
                 {"#fff", glm::vec4(1)},            {"Cyan", glm::vec4(0, 1, 1, 1)},
                 {"#ff00", glm::vec4(1, 1, 0, 0)},  {"#12345", std::nullopt},
                 {"#gg0000", std::nullopt},         {"nocolour", std::nullopt},
                 {"", std::nullopt}};
    for (const auto& c : cases) {
        const auto parsed = ColorGraphic::ParseHtml(c.text);
        // Ends the test on a mismatch, so that the expected colour is dereferenced below only when
        // it is present.
        ASSERT_EQ(parsed.has_value(), c.color.has_value()) << c.text;
        if (parsed) {
            EXPECT_TRUE(Near(*parsed, *c.color)) << c.text;
        }
    }
    engine::Image* image = NewImage("Label", glm::vec4(0.5f));
    auto* follower = image->gameObject().AddComponent<ColorGraphic>();
    // With a zero duration SetColor takes effect at once, so the results can be read without
    // running a frame.
    follower->timeAnimation = 0.0f;
    follower->SetColor("not a colour");
    EXPECT_EQ(image->color, glm::vec4(0.5f));
    // Unlike the theme path, a parsed text also replaces alpha: the image goes from 0.5 to the
    // opaque alpha of a six-digit colour.
    follower->SetColor("#000000");
    EXPECT_EQ(image->color, glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
}

TEST_F(ColorFollowersTest, AMeshTintsOnlyItsOwnMaterialWithTheTheme) {
    Themes();
    // Both meshes start with the same material. If the follower tinted it directly, the other mesh
    // would change colour too, so the follower must end up with a material of its own.
    auto shared = engine::Material::Create(glm::vec4(1.0f));
    engine::GameObject* object = engine::GameObject::Create("Beacon");
    object->AddComponent<engine::MeshRenderer>(engine::ShapeMeshes::Gem(4, 1.0f), shared);
    engine::GameObject* other = engine::GameObject::Create("Other");
    other->AddComponent<engine::MeshRenderer>(engine::ShapeMeshes::Gem(4, 1.0f), shared);
    auto* follower = object->AddComponent<ColorSharedMaterial>();
    // The theme is chosen before the follower's first frame, which must therefore take over the
    // current highlight without waiting for a later change.
    ColorManager::Set(0);
    RunFrames(1);
    ASSERT_TRUE(follower->sharedMaterial);
    EXPECT_NE(follower->sharedMaterial, shared);
    EXPECT_EQ(follower->sharedMaterial->color, ColorManager::HighlightColor) << "at once on the first frame";
    ColorManager::Set(1);
    RunSeconds(0.5);
    EXPECT_TRUE(Near(follower->sharedMaterial->color, {0.0f, 1.0f, 0.0f, 1.0f}));
    EXPECT_EQ(shared->color, glm::vec4(1.0f)) << "the shared material is left alone";
    // Uses the follower's own gradient instead of the theme. The run of 1.1 seconds goes past the
    // one second fade, so the last colour, white, must remain.
    follower->gradient = engine::ColorGradient({0, 0, 1, 1}, {1, 1, 1, 1});
    follower->DOGradientColor(1.0f);
    RunSeconds(1.1);
    EXPECT_TRUE(Near(follower->sharedMaterial->color, glm::vec4(1.0f)));
}

TEST_F(ColorFollowersTest, ASpriteTakesTheRoadColourByWrappedIndexAndIgnoresAnEmptyList) {
    auto* sprite = engine::GameObject::Create("Halo")->AddComponent<engine::SpriteRenderer>();
    auto* follower = sprite->gameObject().AddComponent<ObjectColorChangeComponent>();
    follower->colors = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    RunFrames(1);
    EXPECT_EQ(sprite->color, glm::vec4(1, 0, 0, 1)) << "the current index at once";
    // With three colours, index 4 wraps to 1. Half a second into the one second fade from red to
    // green, a linear blend stands at (0.5, 0.5, 0).
    EnvironmentController::OnColorChanged.Invoke(4, 1.0f);
    RunSeconds(0.5);
    EXPECT_TRUE(Near(sprite->color, {0.5f, 0.5f, 0.0f, 1.0f})) << "halfway to entry 1";
    RunSeconds(0.6);
    EXPECT_TRUE(Near(sprite->color, {0, 1, 0, 1}));
    sprite->gameObject().SetActive(false);
    // The zero fade would turn a listening sprite blue at once. The sprite is inactive when the
    // event fires and must not catch up when it is switched on again.
    EnvironmentController::OnColorChanged.Invoke(2, 0.0f);
    sprite->gameObject().SetActive(true);
    EXPECT_TRUE(Near(sprite->color, {0, 1, 0, 1})) << "an inactive sprite keeps its colour";
    // An empty list has no length to wrap by, so the follower must leave the event alone instead
    // of taking a remainder by zero.
    follower->colors.clear();
    EnvironmentController::OnColorChanged.Invoke(2, 0.0f);
    EXPECT_TRUE(Near(sprite->color, {0, 1, 0, 1}));
}

TEST_F(ColorFollowersTest, ThreeStagesShareOneBackgroundPicture) {
    engine::Image* main = NewImage("Main", glm::vec4(1.0f));
    engine::Image* sub = NewImage("Sub", glm::vec4(1.0f));
    auto* background = engine::GameObject::Create("Backdrop")->AddComponent<UIBackgroundSprite>();
    background->spriteRendererMain = main;
    background->spriteRendererSub = sub;
    for (int i = 0; i < 3; ++i) {
        background->spritesListMain.push_back(std::make_shared<engine::Sprite>());
        background->spritesListThumb.push_back(std::make_shared<engine::Sprite>());
    }
    background->spritesListSub.push_back(std::make_shared<engine::Sprite>());
    RunFrames(1);
    EXPECT_EQ(main->color.a, 0.0f) << "hidden until a stage is chosen";
    // The picture is the stage divided by the stages per picture, rounded down. With three per
    // picture, stage 2 gives 0 while stages 3 and 4 both give 1.
    UIBackgroundSprite::Set(2, 3);
    RunSeconds(0.7);
    EXPECT_EQ(background->currentIndex, 0);
    EXPECT_EQ(main->sprite, background->spritesListMain[0]);
    EXPECT_FLOAT_EQ(main->color.a, 1.0f);
    EXPECT_EQ(sub->sprite, background->spritesListSub[0]);
    UIBackgroundSprite::Set(3, 3);
    RunSeconds(0.7);
    EXPECT_EQ(main->sprite, background->spritesListMain[1]);
    // Stage 4 keeps picture 1. Two frames are too few to complete a new fade, so a full alpha
    // there shows that none was started.
    UIBackgroundSprite::Set(4, 3);
    EXPECT_EQ(background->currentIndex, 1);
    RunFrames(2);
    EXPECT_FLOAT_EQ(main->color.a, 1.0f) << "the same picture does not fade again";
    // The same division serves the thumbnails: 7 / 3 is 2, while 9 / 3 is 3, which wraps to 0 in a
    // list of three.
    EXPECT_EQ(UIBackgroundSprite::GetByIndex(7, 3), background->spritesListThumb[2]);
    EXPECT_EQ(UIBackgroundSprite::GetByIndex(9, 3), background->spritesListThumb[0]) << "wrapped";
}

TEST_F(ColorFollowersTest, TheBackgroundGradientTintsPicturesAndCameraAndReportsEachStep) {
    engine::Image* picture = NewImage("Picture", glm::vec4(1.0f));
    auto* camera = engine::GameObject::Create("Camera")->AddComponent<engine::Camera>();
    auto* background = engine::GameObject::Create("Backdrop")->AddComponent<UIBackgroundColor>();
    background->cameraColor = camera;
    background->spriteRenders = {picture};
    // The first colour of a gradient goes to the camera and the last to the pictures. The
    // picture's alpha of 0.5 comes from the gradient too, not from the image.
    background->colorGradients = {engine::ColorGradient({0, 0, 0.5f, 1}, {1, 1, 0, 0.5f}),
                                  engine::ColorGradient({0.5f, 0, 0, 1}, {0, 1, 1, 1})};
    int reports = 0;
    // The callback keeps a reference to the local count, so the count has to outlive the
    // subscription.
    auto listening = UIBackgroundColor::OnBackgroundColorUpdate.Add([&reports](glm::vec4) { ++reports; });
    RunSeconds(0.5);
    EXPECT_EQ(background->currentIndex, 0) << "the first gradient from the first frame";
    EXPECT_TRUE(Near(camera->backgroundColor, {0, 0, 0.5f, 1}));
    EXPECT_TRUE(Near(picture->color, {1, 1, 0, 0.5f}));
    EXPECT_GE(reports, 1);
    bool done = false;
    // With two gradients, 3 wraps to 1. The callback marks the end of the one second fade, and the
    // reports counted from here on must come from the steps in between.
    background->Set(3, 1.0f, 0.0f, [&done] { done = true; });
    const int before = reports;
    RunSeconds(1.2);
    EXPECT_TRUE(done);
    EXPECT_GT(reports, before + 2) << "a report on every step of the fade";
    EXPECT_TRUE(Near(camera->backgroundColor, {0.5f, 0, 0, 1}));
    background->onlyOneColor = true;
    background->Next(0.0f);
    RunSeconds(0.4);
    EXPECT_TRUE(Near(camera->backgroundColor, {0, 0, 0.5f, 1})) << "one colour only: always the first";
}

// An untouched palette offers one default entry, but an empty list that was set explicitly stays
// empty. The default does not come back to fill it.
TEST(ColorPalette, AnUnsetListHoldsTheDefaultSet) {
    Colors palette;
    ASSERT_EQ(palette.List().size(), 1u);
    EXPECT_EQ(palette.List()[0].accentColor, glm::vec4(0.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_TRUE(Near(palette.List()[0].backgroundColor, {25.0f / 255, 75.0f / 255, 128.0f / 255, 1.0f}));
    palette.SetList({});
    EXPECT_TRUE(palette.List().empty());
}

}  // namespace
