/*
 * Picks the active camera and converts points between world, viewport and screen space. Screen
 * conversions go through viewport space using pixelRect, and viewport ones through camera space
 * using HalfExtentAt, without touching the projection matrix. Both routes read the same lens
 * fields and aspect, so a change to one must be matched in the other or picking drifts from what
 * is drawn.
 */
#include "platform/render/Camera.h"

#include "platform/engine/GameObject.h"
#include "platform/input/Screen.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

bool Usable(const Camera* camera) { return camera != nullptr && camera->enabled(); }

}  // namespace

// Asked every frame by whatever faces or projects through the camera: the
// list of cameras is walked in place, with no copies.
Camera* Camera::main() {
    Camera* first = nullptr;
    for (Camera* camera : GameObject::RegisteredOfType<Camera>()) {
        if (!camera->isActiveAndEnabled()) continue;
        if (camera->gameObject().CompareTag(mainCameraTag)) return camera;
        // Kept only as the fallback; the walk goes on because a tagged camera may come later.
        if (first == nullptr) first = camera;
    }
    return first;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> cameras = GameObject::FindObjectsOfType<Camera>();
    std::erase_if(cameras, [](const Camera* c) { return !Usable(c); });
    return cameras;
}

glm::vec4 Camera::pixelRect() const {
    const glm::vec2 screen(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
    return {rect.x * screen.x, rect.y * screen.y, rect.z * screen.x, rect.w * screen.y};
}

float Camera::aspect() const {
    const glm::vec4 pixels = pixelRect();
    // An empty rect or surface gives 1, so the projection never divides by a zero height or width.
    return pixels.w > 0.0f && pixels.z > 0.0f ? pixels.z / pixels.w : 1.0f;
}

glm::mat4 Camera::projectionMatrix() const {
    if (orthographic) {
        const float halfWidth = orthographicSize * aspect();
        return glm::orthoLH_NO(-halfWidth, halfWidth, -orthographicSize, orthographicSize, nearClipPlane,
                               farClipPlane);
    }
    return glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect(), nearClipPlane, farClipPlane);
}

glm::mat4 Camera::worldToCameraMatrix() const {
    const glm::mat4 cameraToWorld =
        glm::translate(glm::mat4(1.0f), transform().position()) * glm::mat4_cast(transform().rotation());
    return glm::inverse(cameraToWorld);
}

glm::vec2 Camera::HalfExtentAt(float distance) const {
    // Perspective extents grow with distance: 60 degrees at distance 10 gives 10 * tan(30°), about
    // 5.77. A negative distance gives negative extents.
    const float halfHeight =
        orthographic ? orthographicSize : distance * std::tan(glm::radians(fieldOfView) * 0.5f);
    return {halfHeight * aspect(), halfHeight};
}

glm::vec3 Camera::ViewportToCamera(const glm::vec3& viewport) const {
    const glm::vec2 half = HalfExtentAt(viewport.z);
    // Maps 0..1 to -1..1 about the centre, so x = 0.75 lands half of half.x to the right.
    return {(viewport.x * 2.0f - 1.0f) * half.x, (viewport.y * 2.0f - 1.0f) * half.y, viewport.z};
}

glm::vec3 Camera::ViewportToWorldPoint(const glm::vec3& viewport) const {
    return transform().position() + transform().rotation() * ViewportToCamera(viewport);
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const {
    const glm::vec3 local = glm::inverse(transform().rotation()) * (world - transform().position());
    const glm::vec2 half = HalfExtentAt(local.z);
    // A point level with a perspective camera has no place on the screen.
    if (half.x == 0.0f || half.y == 0.0f) return {0.5f, 0.5f, local.z};
    // Behind a perspective camera both local.z and the extents are negative, so the point comes
    // out mirrored about the centre; callers must check that z is positive before using x and y.
    return {(local.x / half.x + 1.0f) * 0.5f, (local.y / half.y + 1.0f) * 0.5f, local.z};
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
    const glm::vec4 pixels = pixelRect();
    // An empty rect divides by 1 instead of zero, keeping the result finite.
    const float w = pixels.z > 0.0f ? pixels.z : 1.0f;
    const float h = pixels.w > 0.0f ? pixels.w : 1.0f;
    return ViewportToWorldPoint({(screen.x - pixels.x) / w, (screen.y - pixels.y) / h, screen.z});
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    const glm::vec4 pixels = pixelRect();
    const glm::vec3 viewport = WorldToViewportPoint(world);
    return {pixels.x + viewport.x * pixels.z, pixels.y + viewport.y * pixels.w, viewport.z};
}

Ray Camera::ScreenPointToRay(const glm::vec3& screen) const {
    const glm::vec3 nearPoint = ScreenToWorldPoint({screen.x, screen.y, nearClipPlane});
    const glm::vec3 farPoint = ScreenToWorldPoint({screen.x, screen.y, farClipPlane});
    // Orthographic extents ignore distance, so there the two points differ only in depth and the
    // ray runs parallel to the view. Equal clip planes leave no direction, hence the fallback to
    // forward.
    const glm::vec3 along = farPoint - nearPoint;
    const float length = glm::length(along);
    return {nearPoint, length > 0.0f ? along / length : transform().forward()};
}

}  // namespace engine
