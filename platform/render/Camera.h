#pragma once
// A view of the scene. Looks along its transform's +Z with +Y up (left-handed,
// like Transform::LookAt). Screen points are pixels from the bottom-left of
// the drawing surface (engine::Screen), with z the distance in front of the
// camera in world units; viewport points are the same in 0..1 of `rect`.
#include "platform/engine/Component.h"
#include "platform/render/Ray.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <memory>
#include <string_view>
#include <vector>

namespace engine {

enum class CameraClearFlags { SolidColor, Depth, Nothing };

class Camera : public Component {
public:
    static constexpr std::string_view mainCameraTag = "MainCamera";

    Camera() = default;
    Camera(const Camera& other) = default;
    std::unique_ptr<Component> Clone() const override { return std::make_unique<Camera>(*this); }

    // The enabled camera tagged "MainCamera", else the first enabled camera.
    static Camera* main();
    // Enabled cameras on active objects, in creation order.
    static std::vector<Camera*> allCameras();

    // Width over height of this camera's part of the screen.
    float aspect() const;
    // x, y, width, height in pixels.
    glm::vec4 pixelRect() const;
    glm::mat4 projectionMatrix() const;
    // World to camera space, the transform's scale left out.
    glm::mat4 worldToCameraMatrix() const;

    glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    glm::vec3 ViewportToWorldPoint(const glm::vec3& viewport) const;
    glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
    // From the near plane through the screen point.
    Ray ScreenPointToRay(const glm::vec3& screen) const;

    // Vertical, degrees.
    float fieldOfView = 60.0f;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    bool orthographic = false;
    // Half the view's height in world units.
    float orthographicSize = 5.0f;
    glm::vec4 backgroundColor{0.19f, 0.3f, 0.47f, 1.0f};
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    // Lower depths draw first.
    float depth = 0.0f;
    // Normalised x, y, width, height of the screen.
    glm::vec4 rect{0.0f, 0.0f, 1.0f, 1.0f};
    // One bit per object layer.
    unsigned cullingMask = ~0u;

private:
    // Camera-space point at `distance` in front for a viewport point.
    glm::vec3 ViewportToCamera(const glm::vec3& viewport) const;
    glm::vec2 HalfExtentAt(float distance) const;
};

}  // namespace engine
