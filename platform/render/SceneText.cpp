/*
 * Lays one line of text out as textured quads and hands them to the MeshRenderer on the same
 * object. Creation makes sure a renderer and a blended material exist. Each shown frame then goes
 * through Refresh, which calls Rebuild only if the text or a size differs from what was last
 * built, and pushes colour, sorting order and facing every time. Rebuild works in font pixels on
 * the baseline, then scales and centres the result into local units.
 */
#include "platform/render/SceneText.h"

#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Font.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/UiAtlas.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace engine {

// A copy lays its own quads out: the renderer's mesh it starts with is shared.
SceneText::SceneText(const SceneText& other)
    : Component(other),
      text(other.text),
      color(other.color),
      characterSize(other.characterSize),
      fontSize(other.fontSize),
      faceCamera(other.faceCamera),
      sortingOrder(other.sortingOrder) {}

// Looked up on each call and not cached, so callers have to deal with null; Refresh simply does
// nothing then.
MeshRenderer* SceneText::renderer() const { return gameObject().GetComponent<MeshRenderer>(); }

void SceneText::OnCreated() {
    MeshRenderer* target = renderer();
    if (target == nullptr) target = gameObject().AddComponent<MeshRenderer>();
    // A renderer that already carries a material keeps it; Refresh still overrides its colour,
    // lighting and blending flags.
    if (!target->sharedMaterial()) {
        auto material = Material::Create(color, false);
        material->transparent = true;
        target->SetSharedMaterial(std::move(material));
    }
}

// Its quads and its turn to the camera are only ever seen.
void SceneText::OnLateFrame() {
    if (Application::FramesShown()) Refresh();
}

void SceneText::Refresh() {
    MeshRenderer* target = renderer();
    if (target == nullptr) return;
    // The built size starts at -1, so the first Refresh with default values rebuilds even though
    // the empty text matches.
    if (text != builtText_ || characterSize != builtSize_ || fontSize != builtFontSize_) Rebuild();
    Material& material = target->material();
    material.color = color;
    material.lit = false;
    material.transparent = true;
    target->sortingOrder = sortingOrder;
    if (faceCamera) {
        // Taking the camera's rotation, not aiming at its position, keeps the line parallel to the
        // screen even at the edge of the view.
        if (const Camera* camera = Camera::main()) transform().SetRotation(camera->transform().rotation());
    }
}

void SceneText::Rebuild() {
    // Recorded before the early returns below, so text that yields no quads is not laid out again
    // every frame.
    builtText_ = text;
    builtSize_ = characterSize;
    builtFontSize_ = fontSize;
    width_ = height_ = 0.0f;
    glyphCount_ = 0;
    MeshRenderer* target = renderer();
    const std::u32string characters = DecodeUtf8(text);
    if (characters.empty() || characterSize <= 0.0f) {
        target->mesh = nullptr;
        return;
    }
    Font& font = Font::Default();
    const int pixels = std::clamp(fontSize, 4, 256);
    const FontMetrics metrics = font.Metrics(pixels);
    const float lineHeight = metrics.lineHeight > 0.0f ? metrics.lineHeight : static_cast<float>(pixels);
    // World units per font pixel: a characterSize of 0.5 with a 60 pixel line gives 1/120. A
    // larger fontSize therefore sharpens the glyphs and leaves the text about the same size.
    const float unit = characterSize / lineHeight;

    // Lay the line out in pixels first, then centre it.
    struct Quad {
        float x0, y0, x1, y1;
        glm::vec4 uv;
    };
    std::vector<Quad> quads;
    const Texture* page = nullptr;
    float pen = 0.0f;
    for (const char32_t c : characters) {
        const GlyphInfo& glyph = font.DrawnGlyph(c, pixels);
        // A glyph that is not found takes no room either: the pen stays where it is.
        if (!glyph.found) continue;
        // One texture per text: a glyph that landed on another page is left out.
        if (glyph.region.valid() && (page == nullptr || glyph.region.page == page)) {
            page = glyph.region.page;
            const float x0 = pen + glyph.left;
            const float y1 = glyph.top;
            quads.push_back({x0, y1 - static_cast<float>(glyph.region.size.y),
                             x0 + static_cast<float>(glyph.region.size.x), y1, glyph.region.uv});
        }
        // Outside the condition above, so a glyph without a picture, or one left out for its page,
        // still keeps its space in the line.
        pen += glyph.advance;
    }
    width_ = pen * unit;
    height_ = characterSize;
    if (quads.empty() || page == nullptr) {
        target->mesh = nullptr;
        return;
    }
    // The pen ends at the line's full advance, so 200 pixels shift left by 100. With ascender 40
    // and descender -10 the vertical shift is -15, putting the line between -25 and 25.
    const float shiftX = -pen * 0.5f;
    const float shiftY = -(metrics.ascender + metrics.descender) * 0.5f;
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;
    std::vector<std::uint32_t> indices;
    positions.reserve(quads.size() * 4);
    for (const Quad& q : quads) {
        // Taken before this quad's corners are added, so its six indices count from its own first
        // vertex: 0, 4, 8 and so on.
        const auto first = static_cast<std::uint32_t>(positions.size());
        const float x0 = (q.x0 + shiftX) * unit, x1 = (q.x1 + shiftX) * unit;
        const float y0 = (q.y0 + shiftY) * unit, y1 = (q.y1 + shiftY) * unit;
        // Bottom left, top left, top right, bottom right: the quad mesh's winding.
        positions.insert(positions.end(), {{x0, y0, 0.0f}, {x0, y1, 0.0f}, {x1, y1, 0.0f}, {x1, y0, 0.0f}});
        normals.insert(normals.end(), 4, glm::vec3(0.0f, 0.0f, -1.0f));
        uvs.insert(uvs.end(), {{q.uv.x, q.uv.y}, {q.uv.x, q.uv.w}, {q.uv.z, q.uv.w}, {q.uv.z, q.uv.y}});
        indices.insert(indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
    }
    auto mesh = std::make_shared<Mesh>();
    mesh->SetVertices(std::move(positions), std::move(normals), std::move(uvs));
    mesh->SetIndices(std::move(indices));
    target->mesh = std::move(mesh);
    // The texture coordinates just built only fit this page, so mesh and texture change together.
    target->material().mainTexture = UiAtlas::Instance().SharedPage(page);
    glyphCount_ = static_cast<int>(quads.size());
}

}  // namespace engine
