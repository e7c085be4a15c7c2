/*
 * Turns a sprite, or the atlas's white patch when there is none, into quads over the object's
 * rectangle. Populate settles the texture, uv and aspect-corrected rectangle first, then hands
 * them to one of four builders chosen by type. The builders only append to the mesh. Uv rectangles
 * hold the low corner in xy and the high corner in zw, and sprite sizes and borders count in the
 * rectangle's units.
 */
#include "platform/ui/Image.h"

#include "platform/render/UiAtlas.h"

#include <glm/glm.hpp>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

glm::vec2 Lerp(glm::vec2 a, glm::vec2 b, glm::vec2 t) { return a + (b - a) * t; }

// A point of the rectangle and the matching uv.
UiVertex At(const UiRect& r, glm::vec4 uv, glm::vec2 t, glm::vec4 color) {
    return UiVertex{Lerp(r.min(), r.max(), t), Lerp({uv.x, uv.y}, {uv.z, uv.w}, t), color};
}

}  // namespace

void Image::Populate(UiMesh& mesh) {
    const RectTransform* rt = rectTransform();
    if (rt == nullptr) return;
    UiRect r = rt->rect();
    // Called before texture, uv and size are read, so the quads use whatever it leaves in the
    // sprite.
    if (sprite) sprite->Prepare();
    const Texture* tex = sprite ? sprite->texture : UiAtlas::Instance().White().page;
    const glm::vec4 uv = sprite ? sprite->uv : UiAtlas::Instance().White().uv;
    if (preserveAspect && sprite && sprite->size.x > 0 && sprite->size.y > 0 &&
        (type == Type::Simple || type == Type::Filled)) {
        const float aspect = sprite->size.x / sprite->size.y;
        const glm::vec2 c = r.center();
        // Shrinks one side and never grows the other: a square sprite in a 200 x 100 rectangle
        // gives 2 > 1, so the width becomes 100 and x moves 50 to the right to stay centred.
        if (r.width / std::max(r.height, 1e-6f) > aspect) r.width = r.height * aspect;
        else r.height = r.width / aspect;
        r.x = c.x - r.width * 0.5f;
        r.y = c.y - r.height * 0.5f;
    }
    // Sliced and Tiled read through the sprite pointer, so without a sprite both fall back to
    // Simple.
    switch (sprite ? type : (type == Type::Filled ? Type::Filled : Type::Simple)) {
        case Type::Simple: Simple(mesh, r, tex, uv); break;
        case Type::Sliced: Sliced(mesh, r, tex, uv); break;
        case Type::Tiled: Tiled(mesh, r, tex, uv); break;
        case Type::Filled: Filled(mesh, r, tex, uv); break;
    }
}

void Image::Simple(UiMesh& mesh, const UiRect& r, const Texture* tex, glm::vec4 uv) const {
    mesh.push_back(MakeQuad(tex, r.min(), r.max(), uv, color));
}

void Image::Sliced(UiMesh& mesh, const UiRect& r, const Texture* tex, glm::vec4 uv) const {
    const glm::vec4 b = sprite->border;
    // Borders shrink evenly when the rectangle is smaller than both together.
    float sx = r.width < b.x + b.z && b.x + b.z > 0 ? r.width / (b.x + b.z) : 1.0f;
    float sy = r.height < b.y + b.w && b.y + b.w > 0 ? r.height / (b.y + b.w) : 1.0f;
    // The border holds left, bottom, right, top. Borders of 20 and 20 in a width of 30 give sx
    // 0.75, so both become 15 and the middle column has no width and is skipped below.
    const float xs[4] = {r.x, r.x + b.x * sx, r.x + r.width - b.z * sx, r.x + r.width};
    const float ys[4] = {r.y, r.y + b.y * sy, r.y + r.height - b.w * sy, r.y + r.height};
    const glm::vec2 texel((uv.z - uv.x) / sprite->size.x, (uv.w - uv.y) / sprite->size.y);
    // Uvs use the full border, not the shrunk one, so a small rectangle squeezes the border art
    // instead of cropping it.
    const float us[4] = {uv.x, uv.x + b.x * texel.x, uv.z - b.z * texel.x, uv.z};
    const float vs[4] = {uv.y, uv.y + b.y * texel.y, uv.w - b.w * texel.y, uv.w};
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            if (xs[i + 1] - xs[i] <= 0.0f || ys[j + 1] - ys[j] <= 0.0f) continue;
            mesh.push_back(MakeQuad(tex, {xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], vs[j], us[i + 1], vs[j + 1]},
                                    color));
        }
    }
}

void Image::Tiled(UiMesh& mesh, const UiRect& r, const Texture* tex, glm::vec4 uv) const {
    // At least 1 per side, which keeps the divisions by tile below away from zero.
    const glm::vec2 tile = glm::max(sprite->size, glm::vec2(1.0f));
    // Very small tiles over a large area would flood the list.
    const int across = std::min(64, static_cast<int>(std::ceil(r.width / tile.x)));
    const int up = std::min(64, static_cast<int>(std::ceil(r.height / tile.y)));
    for (int j = 0; j < up; ++j) {
        for (int i = 0; i < across; ++i) {
            const glm::vec2 lo(r.x + i * tile.x, r.y + j * tile.y);
            // The last tile is cut, not squeezed: width 250 with tiles of 100 gives three across,
            // the third 50 wide with part.x 0.5 and half the uv width.
            const glm::vec2 hi = glm::min(lo + tile, r.max());
            const glm::vec2 part = (hi - lo) / tile;
            mesh.push_back(MakeQuad(tex, lo, hi, {uv.x, uv.y, uv.x + (uv.z - uv.x) * part.x, uv.y + (uv.w - uv.y) * part.y},
                                    color));
        }
    }
}

void Image::Filled(UiMesh& mesh, const UiRect& r, const Texture* tex, glm::vec4 uv) const {
    const float amount = std::clamp(fillAmount, 0.0f, 1.0f);
    if (amount <= 0.0f) return;
    if (fillMethod != FillMethod::Radial360) {
        const int axis = fillMethod == FillMethod::Horizontal ? 0 : 1;
        glm::vec2 lo(0.0f), hi(1.0f);
        // Origin 0 fills from the low end; otherwise an amount of 0.25 covers 0.75 to 1. The uv is
        // cropped along with the rectangle.
        if (fillOrigin == 0) hi[axis] = amount;
        else lo[axis] = 1.0f - amount;
        const UiVertex a = At(r, uv, lo, color);
        const UiVertex b = At(r, uv, hi, color);
        mesh.push_back(MakeQuad(tex, a.position, b.position, {a.uv, b.uv}, color));
        return;
    }
    // Radial: a fan of thin quads from the centre, one per step of the sweep.
    const int steps = std::max(1, static_cast<int>(std::ceil(amount * 48)));
    const float startAngle = glm::radians(-90.0f + 90.0f * static_cast<float>(fillOrigin % 4));
    // With y up, a negative sweep turns clockwise from startAngle; origin 0 starts at -90 degrees,
    // straight down.
    const float sweep = glm::two_pi<float>() * amount * (fillClockwise ? -1.0f : 1.0f);
    auto edge = [&](float angle) {
        // The point where the ray from the centre leaves the unit square.
        const glm::vec2 d(std::cos(angle), std::sin(angle));
        // Scales the longer component to 0.5: direction (0.6, 0.8) gives k 0.625 and the point
        // (0.875, 1). A unit direction keeps the divisor above 0.7.
        const float k = 0.5f / std::max(std::abs(d.x), std::abs(d.y));
        return glm::vec2(0.5f) + d * k;
    };
    const UiVertex centre = At(r, uv, glm::vec2(0.5f), color);
    for (int s = 0; s < steps; ++s) {
        const float a0 = startAngle + sweep * static_cast<float>(s) / steps;
        const float a1 = startAngle + sweep * static_cast<float>(s + 1) / steps;
        UiMeshQuad q;
        q.texture = tex;
        // The centre takes both end corners, which folds the quad into one triangle.
        q.quad = {centre, At(r, uv, edge(a0), color), At(r, uv, edge(a1), color), centre};
        mesh.push_back(q);
    }
}

float Image::PreferredSize(Axis axis) const { return sprite ? sprite->size[static_cast<int>(axis)] : -1.0f; }

void Image::SetNativeSize() {
    if (RectTransform* rt = rectTransform(); rt && sprite) {
        rt->SetSizeWithCurrentAnchors(Axis::Horizontal, sprite->size.x);
        rt->SetSizeWithCurrentAnchors(Axis::Vertical, sprite->size.y);
    }
}

}  // namespace engine
