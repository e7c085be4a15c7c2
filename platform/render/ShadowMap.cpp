#include "platform/render/ShadowMap.h"

#include "platform/render/Mesh.h"
#include "platform/render/RenderQueue.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>
#include <glm/vector_relational.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace engine {
namespace {

// The six planes (normal xyz pointing in, offset w) of a view-projection's
// clip volume.
std::array<glm::vec4, 6> ClipPlanes(const glm::mat4& viewProjection) {
    const glm::mat4 m = glm::transpose(viewProjection);
    std::array<glm::vec4, 6> planes{m[3] + m[0], m[3] - m[0], m[3] + m[1], m[3] - m[1], m[3] + m[2], m[3] - m[2]};
    for (glm::vec4& plane : planes) plane /= glm::length(glm::vec3(plane));
    return planes;
}

// A sphere (centre, radius) not wholly outside any of the planes.
bool Touches(const std::array<glm::vec4, 6>& planes, const glm::vec4& sphere) {
    return std::all_of(planes.begin(), planes.end(), [&sphere](const glm::vec4& plane) {
        return glm::dot(glm::vec3(plane), glm::vec3(sphere)) + plane.w >= -sphere.w;
    });
}

glm::vec4 WorldSphere(const DrawItem& item) {
    const glm::vec4 local = item.mesh->boundingSphere();
    const float scale = std::max({glm::length(glm::vec3(item.model[0])), glm::length(glm::vec3(item.model[1])),
                                  glm::length(glm::vec3(item.model[2]))});
    return {glm::vec3(item.model * glm::vec4(glm::vec3(local), 1.0f)), local.w * scale};
}

// The corners of the cube round the mesh's local sphere, as points: a long or
// flat surface (a pillar, a floor) covers far less of the map than its sphere.
void AddCorners(const DrawItem& item, std::vector<glm::vec4>& points) {
    const glm::vec4 local = item.mesh->boundingSphere();
    for (int corner = 0; corner < 8; ++corner) {
        const glm::vec3 side(corner & 1 ? 1.0f : -1.0f, corner & 2 ? 1.0f : -1.0f, corner & 4 ? 1.0f : -1.0f);
        points.emplace_back(glm::vec3(item.model * glm::vec4(glm::vec3(local) + side * local.w, 1.0f)), 0.0f);
    }
}

ShadowBox BoxIn(const glm::mat4& cover, const DrawItem& item) {
    const glm::vec3 low = item.mesh->boundsLow(), high = item.mesh->boundsHigh();
    const glm::mat4 toClip = cover * item.model;
    ShadowBox box;
    for (int corner = 0; corner < 8; ++corner) {
        const glm::vec3 at(corner & 1 ? high.x : low.x, corner & 2 ? high.y : low.y, corner & 4 ? high.z : low.z);
        const glm::vec3 clip = glm::vec3(toClip * glm::vec4(at, 1.0f));
        box.corners[static_cast<std::size_t>(corner)] = clip;
        box.low = corner == 0 ? clip : glm::min(box.low, clip);
        box.high = corner == 0 ? clip : glm::max(box.high, clip);
    }
    for (std::size_t axis = 0; axis < 3; ++axis) box.edges[axis] = glm::vec3(toClip[static_cast<glm::length_t>(axis)]);
    return box;
}

// The caster's box swept away from the light, grown by `reach` across it,
// meets the surface's box: no plane parts them. The planes worth trying are
// those along two of the edges' and the sweep's directions.
bool SweptMeets(const ShadowBox& caster, const ShadowBox& surface, float reach) {
    const float sweep = std::max(surface.high.z - caster.low.z, 0.0f);
    std::array<glm::vec3, 7> directions{};
    std::copy(caster.edges.begin(), caster.edges.end(), directions.begin());
    std::copy(surface.edges.begin(), surface.edges.end(), directions.begin() + 3);
    directions[6] = {0.0f, 0.0f, 1.0f};
    for (std::size_t i = 0; i < directions.size(); ++i)
        for (std::size_t j = i + 1; j < directions.size(); ++j) {
            const glm::vec3 axis = glm::cross(directions[i], directions[j]);
            const float size = glm::length(axis);
            if (size <= 1e-6f * glm::length(directions[i]) * glm::length(directions[j])) continue;
            const glm::vec3 n = axis / size;
            float casterLow = glm::dot(n, caster.corners[0]), casterHigh = casterLow;
            for (const glm::vec3& corner : caster.corners) {
                const float at = glm::dot(n, corner);
                casterLow = std::min({casterLow, at, at + n.z * sweep});
                casterHigh = std::max({casterHigh, at, at + n.z * sweep});
            }
            const float grow = reach * (std::abs(n.x) + std::abs(n.y));
            float surfaceLow = glm::dot(n, surface.corners[0]), surfaceHigh = surfaceLow;
            for (const glm::vec3& corner : surface.corners) {
                const float at = glm::dot(n, corner);
                surfaceLow = std::min(surfaceLow, at);
                surfaceHigh = std::max(surfaceHigh, at);
            }
            // A little more than rounding can move them apart.
            const float slack = 1e-4f * (casterHigh - casterLow + surfaceHigh - surfaceLow) + grow;
            if (casterHigh + slack < surfaceLow || surfaceHigh + slack < casterLow) return false;
        }
    return true;
}

// Some part of the caster lies nearer the light than some part of the
// surface, over the same texels give or take `reach`.
bool CanShadow(const ShadowBox& caster, const ShadowBox& surface, float reach) {
    return caster.low.x - reach <= surface.high.x && surface.low.x <= caster.high.x + reach &&
           caster.low.y - reach <= surface.high.y && surface.low.y <= caster.high.y + reach &&
           caster.low.z <= surface.high.z && SweptMeets(caster, surface, reach);
}

bool Casts(const DrawItem& item) {
    return item.mesh != nullptr && item.mesh->vertexCount() > 0 && glm::determinant(glm::mat3(item.model)) != 0.0f;
}

}  // namespace

int ShadowMap::SizeFor(ShadowResolution resolution) {
    switch (resolution) {
    case ShadowResolution::Low: return 512;
    case ShadowResolution::Medium: return 1024;
    case ShadowResolution::High: return 2048;
    case ShadowResolution::VeryHigh: return 4096;
    case ShadowResolution::FromQualitySettings: break;
    }
    return defaultSize;
}

ShadowSettings ShadowMap::SettingsFor(const Light& light) {
    if (light.shadows == LightShadows::None || light.shadowStrength <= 0.0f) return {};
    return {SizeFor(light.shadowResolution), light.shadows == LightShadows::Soft,
            std::min(light.shadowStrength, 1.0f)};
}

glm::mat4 ShadowMap::LightViewProjection(const glm::vec3& direction, const glm::vec3& focus, float radius, int size) {
    const glm::vec3 forward = glm::length(direction) > 1e-6f ? glm::normalize(direction) : glm::vec3(0, -1, 0);
    // Any up that is not along the light will do.
    const glm::vec3 up = std::abs(forward.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    // The turn alone, from a fixed origin: the focus is then placed in
    // whole texels of the map, so a moving camera shifts the map only by them.
    const glm::mat4 turn = glm::lookAt(glm::vec3(0.0f), forward, up);
    const glm::vec3 at = glm::vec3(turn * glm::vec4(focus, 1.0f));
    glm::vec2 centre{at.x, at.y};
    if (size > 0) {
        const float texel = 2.0f * radius / static_cast<float>(size);
        centre = glm::floor(centre / texel) * texel;
    }
    const glm::mat4 view = glm::translate(glm::mat4(1.0f), glm::vec3(-centre, -at.z - radius * 2.0f)) * turn;
    const glm::mat4 projection = glm::ortho(-radius, radius, -radius, radius, radius * 0.5f, radius * 3.5f);
    return projection * view;
}


void ShadowMap::AddReceivers(const glm::mat4& view, const glm::mat4& cover, const std::vector<DrawItem>& items,
                             std::vector<glm::vec4>& receivers) {
    const std::array<glm::vec4, 6> seen = ClipPlanes(view);
    const std::array<glm::vec4, 6> covered = ClipPlanes(cover);
    for (const DrawItem& item : items) {
        if (!item.lit || item.mesh == nullptr || item.mesh->vertexCount() == 0) continue;
        const glm::vec4 sphere = WorldSphere(item);
        if (Touches(seen, sphere) && Touches(covered, sphere)) AddCorners(item, receivers);
    }
}

void ShadowMap::FindReach(const glm::mat4& view, const glm::mat4& cover, int size, const std::vector<DrawItem>& opaque,
                          const std::vector<DrawItem>& transparent, ShadowReach& reach,
                          std::vector<glm::vec4>& receivers) {
    const std::array<glm::vec4, 6> seen = ClipPlanes(view);
    const std::array<glm::vec4, 6> covered = ClipPlanes(cover);
    // The soft filter's ring and the linear compare's texel, and one to spare.
    const float texels = size > 0 ? 4.0f * 2.0f / static_cast<float>(size) : 2.0f;
    std::vector<ShadowBox>& casters = reach.casterBoxes;
    std::vector<char>& castable = reach.castable;
    casters.resize(opaque.size());
    castable.assign(opaque.size(), 0);
    reach.casts.assign(opaque.size(), 0);
    for (std::size_t c = 0; c < opaque.size(); ++c) {
        castable[c] = Casts(opaque[c]);
        if (castable[c]) casters[c] = BoxIn(cover, opaque[c]);
    }
    const auto find = [&](const std::vector<DrawItem>& items, bool opaqueItems, std::vector<char>& shadowed) {
        shadowed.assign(items.size(), 0);
        for (std::size_t r = 0; r < items.size(); ++r) {
            const DrawItem& item = items[r];
            if (!item.lit || item.mesh == nullptr || item.mesh->vertexCount() == 0) continue;
            const glm::vec4 sphere = WorldSphere(item);
            if (!Touches(seen, sphere) || !Touches(covered, sphere)) continue;
            const ShadowBox box = BoxIn(cover, item);
            const bool selfFree = item.mesh->SelfShadowFree();
            for (std::size_t c = 0; c < opaque.size(); ++c) {
                if (!castable[c] || (opaqueItems && c == r && selfFree)) continue;
                if (!CanShadow(casters[c], box, texels)) continue;
                shadowed[r] = 1;
                reach.casts[c] = 1;
            }
            if (shadowed[r]) AddCorners(item, receivers);
        }
    };
    find(opaque, true, reach.opaqueShadowed);
    find(transparent, false, reach.transparentShadowed);
}

ShadowView ShadowMap::FitView(const glm::vec3& direction, const glm::vec3& focus, float radius, int size,
                              const std::vector<glm::vec4>& receivers) {
    if (receivers.empty() || size <= 0 || radius <= 0.0f) return {};
    const glm::mat4 cover = LightViewProjection(direction, focus, radius, size);
    // The whole map's texels run 0..size; the receivers' box is taken on them.
    const float texelsPerUnit = static_cast<float>(size) / (2.0f * radius);
    glm::vec2 low(static_cast<float>(size)), high(0.0f);
    for (const glm::vec4& sphere : receivers) {
        const glm::vec2 at = (glm::vec2(cover * glm::vec4(glm::vec3(sphere), 1.0f)) * 0.5f + 0.5f) *
                             static_cast<float>(size);
        low = glm::min(low, at - sphere.w * texelsPerUnit);
        high = glm::max(high, at + sphere.w * texelsPerUnit);
    }
    // A texel spare on each side for the filter's reach.
    const glm::ivec2 first = glm::clamp(glm::ivec2(glm::floor(low)) - 1, glm::ivec2(0), glm::ivec2(size));
    const glm::ivec2 last = glm::clamp(glm::ivec2(glm::ceil(high)) + 1, glm::ivec2(0), glm::ivec2(size));
    if (last.x <= first.x || last.y <= first.y) return {};
    // Clip -1..1 over texels first..last of the whole map: a scale and a shift.
    const glm::vec2 span = glm::vec2(last - first) / static_cast<float>(size);
    const glm::vec2 middle = (glm::vec2(first + last) / static_cast<float>(size)) - 1.0f;
    glm::mat4 crop(1.0f);
    crop[0][0] = 1.0f / span.x;
    crop[1][1] = 1.0f / span.y;
    crop[3][0] = -middle.x / span.x;
    crop[3][1] = -middle.y / span.y;
    return {crop * cover, last - first};
}

glm::ivec2 ShadowMap::TargetFor(glm::ivec2 texels, glm::ivec2 current, int size) {
    constexpr int step = 64;
    const glm::ivec2 wanted = glm::min((texels + step - 1) / step * step, glm::ivec2(size));
    const bool holds = glm::all(glm::greaterThanEqual(current, glm::min(texels, glm::ivec2(size)))) &&
                       glm::all(glm::lessThanEqual(current, glm::ivec2(size)));
    // Every texel of the target is cleared each frame: a much larger one is let go.
    const auto snug = [wanted](glm::ivec2 side) { return side.x * side.y <= wanted.x * wanted.y * 3 / 2; };
    if (holds && snug(current)) return current;
    // Grown on the side that was short only, so that a view swaying between
    // two shapes settles on one target.
    const glm::ivec2 grown = glm::min(glm::max(current, wanted), glm::ivec2(size));
    return snug(grown) ? grown : wanted;
}

}  // namespace engine
