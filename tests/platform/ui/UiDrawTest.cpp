/*
 * Builds the interface's draw list from small object trees and checks the quads, colours, clips
 * and batches in it. A case makes rectangles on the fixture's canvas, adds graphics, calls Build
 * and looks up the quads that belong to a graphic. Rectangles are centred on the 1080 x 1920
 * canvas unless moved, so expected bounds start from the point (540, 960). Other cases follow
 * pictures into the shared atlas, read the list after a whole frame, or compare drawing with what
 * a press hits.
 */
#include "UiKit.h"
#include "platform/render/Texture.h"
#include "platform/render/UiAtlas.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/ParticleImage.h"
#include "platform/ui/Text.h"
#include "tests/support/TestFolder.h"

#include <glm/glm.hpp>

#include <filesystem>
#include <fstream>

namespace {

using engine::RectTransform;
using engine::UiDrawList;
using uikit::UiKitTest;
using UiDrawTest = UiKitTest;

// Makes an opaque white sprite of side x side pixels, four bytes each. A border left at zero gives
// it no fixed edges to slice.
std::shared_ptr<engine::Sprite> Square(int side, glm::vec4 border = glm::vec4(0.0f)) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(side) * side * 4, 255);
    return engine::Sprite::FromPixels("square", side, side, pixels, border);
}

TEST_F(UiDrawTest, GroupAlphaMultipliesDownTheTreeAndHiddenPartsDrawNothing) {
    RectTransform* panel = Rect("Panel", {400, 400});
    panel->gameObject().AddComponent<engine::CanvasGroup>()->alpha = 0.5f;
    RectTransform* inner = Rect("Inner", {100, 100}, {}, panel);
    inner->gameObject().AddComponent<engine::CanvasGroup>()->alpha = 0.5f;
    auto* image = inner->gameObject().AddComponent<engine::Image>();
    image->color = {1, 0, 0, 0.8f};
    RectTransform* off = Rect("Off", {100, 100}, {}, panel);
    auto* offImage = off->gameObject().AddComponent<engine::Image>();
    off->gameObject().SetActive(false);
    RectTransform* clear = Rect("Clear", {100, 100}, {}, panel);
    auto* clearImage = clear->gameObject().AddComponent<engine::Image>();
    clearImage->color.a = 0.0f;

    const UiDrawList& list = engine::UiSystem::Build();
    ASSERT_EQ(list.QuadsOf(image).size(), 1u);
    // Both groups and the image's own alpha multiply: 0.5 * 0.5 * 0.8 = 0.2.
    for (const engine::UiVertex& v : list.quad(list.QuadsOf(image)[0])) EXPECT_NEAR(v.color.a, 0.2f, 1e-5f);
    EXPECT_TRUE(list.QuadsOf(offImage).empty());
    EXPECT_TRUE(list.QuadsOf(clearImage).empty());
    // Bounds are x, y, width, height: a 100 x 100 rectangle centred on (540, 960) starts at (490,
    // 910).
    EXPECT_EQ(list.BoundsOf(image), glm::vec4(490, 910, 100, 100));
}

TEST_F(UiDrawTest, SlicedImageKeepsItsBordersAndStretchesTheMiddle) {
    RectTransform* rt = Rect("Panel", {300, 200});
    auto* image = rt->gameObject().AddComponent<engine::Image>();
    image->sprite = Square(64, {16, 16, 16, 16});
    image->type = engine::Image::Type::Sliced;
    const UiDrawList& list = engine::UiSystem::Build();
    const std::vector<int> quads = list.QuadsOf(image);
    // Borders on all four sides cut the picture into a grid of 3 x 3 quads. The lookup of quads[0]
    // below relies on this count and on the bottom-left corner coming first.
    ASSERT_EQ(quads.size(), 9u);
    // The bottom-left corner stays 16 x 16 whatever the size.
    const UiDrawList::Quad& corner = list.quad(quads[0]);
    EXPECT_EQ(corner[2].position - corner[0].position, glm::vec2(16, 16));
    EXPECT_EQ(list.BoundsOf(image), glm::vec4(390, 860, 300, 200));
}

TEST_F(UiDrawTest, FilledImageCoversItsFillAmount) {
    struct Case {
        engine::Image::FillMethod method;
        int origin;
        float amount;
        glm::vec4 bounds;
    };
    const Case cases[] = {
        {engine::Image::FillMethod::Horizontal, 0, 0.25f, {440, 910, 50, 100}},
        {engine::Image::FillMethod::Horizontal, 1, 0.25f, {590, 910, 50, 100}},
        {engine::Image::FillMethod::Vertical, 0, 0.5f, {440, 910, 200, 50}},
    };
    // The bar spans 440 to 640 across and 910 to 1010 up. A quarter of its width is 50, which
    // starts at 440 from origin 0, and at 640 - 50 = 590 from origin 1. Half its height from
    // origin 0 is the lower 50.
    for (const Case& c : cases) {
        RectTransform* rt = Rect("Bar", {200, 100});
        auto* image = rt->gameObject().AddComponent<engine::Image>();
        image->type = engine::Image::Type::Filled;
        image->fillMethod = c.method;
        image->fillOrigin = c.origin;
        image->fillAmount = c.amount;
        const glm::vec4 bounds = engine::UiSystem::Build().BoundsOf(image);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(bounds[i], c.bounds[i], 1e-3f) << i;
        // Removes the bar at once, so the next case builds a list with only its own bar in it.
        engine::Object::DestroyImmediate(&rt->gameObject());
    }
}

TEST_F(UiDrawTest, RadialFillSweepsFromTheBottom) {
    RectTransform* rt = Rect("Ring", {200, 200});
    auto* image = rt->gameObject().AddComponent<engine::Image>();
    image->type = engine::Image::Type::Filled;
    image->fillMethod = engine::Image::FillMethod::Radial360;
    image->fillAmount = 0.25f;
    // Clockwise from the bottom a quarter covers the lower-left quarter.
    const glm::vec4 bounds = engine::UiSystem::Build().BoundsOf(image);
    // The ring spans 440 to 640 and 860 to 1060, so its lower-left quarter starts at (440, 860)
    // and is 100 x 100.
    EXPECT_NEAR(bounds.x, 440.0f, 1e-2f);
    EXPECT_NEAR(bounds.y, 860.0f, 1e-2f);
    EXPECT_NEAR(bounds.z, 100.0f, 1e-2f);
    EXPECT_NEAR(bounds.w, 100.0f, 1e-2f);
    // An amount of zero must give no quads at all, not quads of no area.
    image->fillAmount = 0.0f;
    EXPECT_TRUE(engine::UiSystem::Build().QuadsOf(image).empty());
}

TEST_F(UiDrawTest, TextAndPlainImagesShareOneBatchOfTheAtlas) {
    for (int i = 0; i < 20; ++i) {
        // Rows are 60 high and 70 apart, from -700 up to 19 * 70 - 700 = 630 about the centre, so
        // they do not overlap.
        RectTransform* row = Rect("Row", {500, 60}, {0.0f, i * 70.0f - 700.0f});
        row->gameObject().AddComponent<engine::Image>()->color = {0.1f, 0.1f, 0.2f, 1.0f};
        RectTransform* label = Rect("Label", {480, 50}, {}, row);
        label->gameObject().AddComponent<engine::Text>()->text = "Row " + std::to_string(i);
    }
    const UiDrawList& list = engine::UiSystem::Build();
    // Twenty backgrounds and at least one quad for each label already make 40; more than that
    // shows that labels draw a quad per glyph. One batch is possible only if plain images and
    // glyphs sample the same texture, here the atlas's first page.
    EXPECT_GT(list.quadCount(), 40);
    EXPECT_EQ(list.batches().size(), 1u);
    EXPECT_EQ(list.batches()[0].texture, engine::UiAtlas::Instance().page(0));
}

// Pictures packed on different shelves between two flushes all reach the
// page texture, and those packed before keep their texels.
TEST_F(UiDrawTest, AtlasPagesHoldEveryPictureAddedOnShelvesOfTheirOwn) {
    engine::UiAtlas& atlas = engine::UiAtlas::Instance();
    // Fills a w x h picture with one opaque shade of red, so that a single texel is enough to tell
    // which picture it came from.
    const auto solid = [](int w, int h, std::uint8_t r) {
        std::vector<std::uint8_t> rgba;
        for (int i = 0; i < w * h; ++i) rgba.insert(rgba.end(), {r, 0, 0, 255});
        return rgba;
    };
    // Reads the texel at the region's lower corner. The uv values are fractions of a page, so
    // multiplying by the page side turns them back into pixel indices.
    const auto texel = [](const engine::AtlasRegion& region) {
        const int x = static_cast<int>(region.uv.x * engine::UiAtlas::pageSide);
        const int y = static_cast<int>(region.uv.y * engine::UiAtlas::pageSide);
        return region.page->GetPixel(x, y);
    };
    const engine::AtlasRegion first = atlas.Add(4, 4, solid(4, 4, 255));
    // Each as wide as half a page: the two land on shelves of their own.
    const engine::AtlasRegion low = atlas.Add(engine::UiAtlas::maxPacked, 6, solid(engine::UiAtlas::maxPacked, 6, 51));
    const engine::AtlasRegion high = atlas.Add(engine::UiAtlas::maxPacked, 6, solid(engine::UiAtlas::maxPacked, 6, 102));
    ASSERT_TRUE(first.valid() && low.valid() && high.valid());
    // Different heights in the page prove that the two pictures are on separate shelves; without
    // that, the checks below would not exercise the case this test is for.
    ASSERT_NE(low.uv.y, high.uv.y);
    EXPECT_EQ(texel(first), glm::vec4(1, 0, 0, 1));
    // Bytes come back as fractions of 255: 51 / 255 = 0.2 and 102 / 255 = 0.4.
    EXPECT_EQ(texel(low), glm::vec4(0.2f, 0, 0, 1));
    EXPECT_EQ(texel(high), glm::vec4(0.4f, 0, 0, 1));
}

TEST_F(UiDrawTest, MaskClipsItsChildrenInDrawingAndPresses) {
    RectTransform* view = Rect("View", {200, 200});
    // With its own graphic hidden, the view adds no batch, so the single batch expected below is
    // the content's.
    view->gameObject().AddComponent<engine::Mask>()->showMaskGraphic = false;
    view->gameObject().AddComponent<engine::Image>();
    RectTransform* content = Rect("Content", {200, 600}, {}, view);
    auto* image = content->gameObject().AddComponent<engine::Image>();
    const UiDrawList& list = engine::UiSystem::Build();
    ASSERT_EQ(list.batches().size(), 1u);
    EXPECT_TRUE(list.batches()[0].clipped);
    // The clip is the view's rectangle, 540 - 100 = 440 and 960 - 100 = 860, not the content's.
    // The content reaches from 660 to 1260, so a press at 1200 is on it but above the view's top
    // edge at 1060.
    EXPECT_EQ(list.batches()[0].clip, glm::vec4(440, 860, 200, 200));
    EXPECT_EQ(engine::UiSystem::Raycast({540, 960}), image);
    // Inside the content but outside the view.
    EXPECT_EQ(engine::UiSystem::Raycast({540, 1200}), nullptr);
}

TEST_F(UiDrawTest, GradientEffectRecoloursTheVertices) {
    RectTransform* rt = Rect("Sky", {100, 100});
    auto* image = rt->gameObject().AddComponent<engine::Image>();
    auto* gradient = rt->gameObject().AddComponent<engine::GradientEffect>();
    gradient->bottom = {1, 0, 0, 1};
    gradient->top = {0, 0, 1, 1};
    const UiDrawList& list = engine::UiSystem::Build();
    const UiDrawList::Quad& q = list.quad(list.QuadsOf(image)[0]);
    // Vertex 0 is at the bottom of the quad and vertex 1 at the top, so they take the gradient's
    // two end colours unmixed.
    EXPECT_EQ(q[0].color, glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(q[1].color, glm::vec4(0, 0, 1, 1));
}

TEST_F(UiDrawTest, PngSpriteLoadsIntoTheAtlasAndBadFilesGiveNothing) {
    const TestFolder folder("ui-draw");
    const std::filesystem::path& dir = folder.path();
    engine::Texture picture(8, 4);
    picture.SetPixel(0, 3, {1, 0, 0, 1});  // top-left pixel, rows bottom first
    const std::vector<std::uint8_t> png = picture.EncodeToPng();
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before Load opens it. Binary mode keeps the encoded bytes from being altered as line ends.
    std::ofstream((dir / "red.png").string(), std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                                        static_cast<std::streamsize>(png.size()));
    std::ofstream((dir / "bad.png").string()) << "not a picture";
    auto sprite = engine::Sprite::Load((dir / "red.png").string());
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->size, glm::vec2(8, 4));
    // The atlas takes the picture when it is first drawn.
    EXPECT_EQ(sprite->texture, nullptr);
    sprite->Prepare();
    // The sprite is expected on the newest page, so nothing else may be packed between Prepare and
    // this check.
    EXPECT_EQ(sprite->texture, engine::UiAtlas::Instance().page(engine::UiAtlas::Instance().pageCount() - 1));
    // The top-left texel keeps its colour in the atlas.
    const int x = static_cast<int>(sprite->uv.x * engine::UiAtlas::pageSide);
    // The upper uv edge lies just past the picture's last row, so the top row is one texel below
    // it.
    const int y = static_cast<int>(sprite->uv.w * engine::UiAtlas::pageSide) - 1;
    EXPECT_EQ(sprite->texture->GetPixel(x, y), glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(engine::Sprite::Load((dir / "bad.png").string()), nullptr);
}

}  // namespace

namespace {

// Headless frames only lay out; whoever reads the frame's list gets it
// built then, as the frame left it.
TEST_F(UiDrawTest, AFrameWithoutADrawingContextStillGivesItsListWhenAsked) {
    engine::UiSystem::Install();
    RectTransform* rt = Rect("Panel", {100, 100});
    auto* image = rt->gameObject().AddComponent<engine::Image>();
    RunFrames(1);
    EXPECT_EQ(engine::UiSystem::drawList().BoundsOf(image), glm::vec4(490, 910, 100, 100));
    // Moving the panel by 50 shifts its left edge from 490 to 540 in the list of the next frame,
    // which shows that the list read earlier is not handed out again.
    rt->SetAnchoredPosition({50, 0});
    RunFrames(1);
    EXPECT_EQ(engine::UiSystem::drawList().BoundsOf(image), glm::vec4(540, 910, 100, 100));
    EXPECT_EQ(engine::UiSystem::lastDrawCalls(), 0);
}

}  // namespace

namespace {

// An emitter in the interface's own space: its particles are drawn as the
// screen's quads, each centred where it is, as large as it is.
TEST_F(UiDrawTest, AParticleImageDrawsEachLiveParticleWhereItIsOnTheScreen) {
    RectTransform* rt = Rect("Flight", {1080, 1920});
    engine::GameObject* emitter = engine::GameObject::Create("Emitter", &rt->transform());
    // The emitter stays inactive while its fields are set, so playOnAwake is already false when it
    // becomes active and only the particles emitted by hand exist.
    emitter->SetActive(false);
    auto* system = emitter->AddComponent<engine::ParticleSystem>();
    system->material = nullptr;
    system->playOnAwake = false;
    system->startSize = 40.0f;
    system->startLifetime = 5.0f;
    emitter->SetActive(true);
    auto* image = rt->gameObject().AddComponent<engine::ParticleImage>();
    image->particles = system;
    EXPECT_TRUE(engine::UiSystem::Build().QuadsOf(image).empty()) << "nothing alive, nothing drawn";

    // The velocity is zero and no frame runs before Build, so each particle is still exactly where
    // it was emitted.
    system->EmitAt({300.0f, 400.0f, 0.0f}, glm::vec3(0.0f));
    system->EmitAt({700.0f, 1500.0f, 0.0f}, glm::vec3(0.0f));
    const UiDrawList& list = engine::UiSystem::Build();
    const std::vector<int> quads = list.QuadsOf(image);
    ASSERT_EQ(quads.size(), 2u);
    const glm::vec2 centres[] = {{300.0f, 400.0f}, {700.0f, 1500.0f}};
    for (std::size_t i = 0; i < quads.size(); ++i) {
        const UiDrawList::Quad& quad = list.quad(quads[i]);
        // Vertices 0 and 2 are opposite corners: their mean is the quad's centre and their
        // difference its size, here the start size of 40. The panel covers the whole canvas, so
        // emitter positions and screen positions agree, and the quads follow the order of
        // emission.
        EXPECT_EQ((quad[0].position + quad[2].position) * 0.5f, centres[i]);
        EXPECT_EQ(quad[2].position - quad[0].position, glm::vec2(40.0f, 40.0f));
    }
    EXPECT_FALSE(image->raycastTarget) << "coins in flight take no presses";
}

}  // namespace
