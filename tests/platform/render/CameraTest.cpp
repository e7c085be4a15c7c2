/*
 * Checks the camera's conversions between screen pixels, world points, rays and clip space, and
 * how the main camera is picked. The expected numbers rest on a portrait screen of 1080 by 1920
 * pixels, so its centre is (540, 960). The z of a screen point is the depth in front of the camera
 * in world units. Most tests place a camera through the fixture, set its public fields and compare
 * the next call's result with geometry worked out by hand.
 */
#include "RenderTestKit.h"

#include "platform/render/Camera.h"

#include <cmath>

using engine::Camera;
using rendertest::Near;
using rendertest::Spawn;

namespace {

class CameraTest : public rendertest::RenderTest {
protected:
    Camera* MakeCamera(const glm::vec3& position = glm::vec3(0.0f), const glm::vec3& euler = glm::vec3(0.0f)) {
        engine::GameObject* object = Spawn("Camera", position);
        object->transform().SetEulerAngles(euler);
        return object->AddComponent<Camera>();
    }
};

// rect holds x, y, width and height as fractions of the screen.
struct ViewCase {
    const char* name;
    bool orthographic;
    glm::vec4 rect;
    glm::vec3 position;
    glm::vec3 euler;
};

const ViewCase viewCases[] = {
    {"perspective", false, {0, 0, 1, 1}, {0, 0, 0}, {0, 0, 0}},
    {"perspectiveTurned", false, {0, 0, 1, 1}, {2, 7, -10}, {35, 20, 0}},
    {"perspectiveRightHalf", false, {0.5f, 0, 0.5f, 1}, {1, 2, 3}, {10, -90, 5}},
    {"orthographic", true, {0, 0, 1, 1}, {0, 0, 0}, {0, 0, 0}},
    {"orthographicTurned", true, {0.25f, 0.1f, 0.5f, 0.8f}, {-3, 4, 5}, {60, 45, 0}},
};

TEST_F(CameraTest, ScreenAndWorldPointsRoundTrip) {
    for (const ViewCase& view : viewCases) {
        SCOPED_TRACE(view.name);
        Camera* camera = MakeCamera(view.position, view.euler);
        camera->orthographic = view.orthographic;
        camera->rect = view.rect;
        // The corner points lie outside the smaller rects of some cases, so the mapping has to
        // carry on past a rect's edges.
        for (const glm::vec3 screen : {glm::vec3(540, 960, 10), glm::vec3(0, 0, 1), glm::vec3(1080, 1920, 50),
                                       glm::vec3(700, 200, 0.5f)}) {
            const glm::vec3 world = camera->ScreenToWorldPoint(screen);
            EXPECT_TRUE(Near(camera->WorldToScreenPoint(world), screen, 1e-2f));
        }
        // Starts from the world this time: 8 units ahead and nudged off the axis, so that x and y
        // count too.
        const glm::vec3 world = view.position + camera->transform().forward() * 8.0f + glm::vec3(0.5f, -1.0f, 0.0f);
        EXPECT_TRUE(Near(camera->ScreenToWorldPoint(camera->WorldToScreenPoint(world)), world, 1e-3f));
        engine::Object::DestroyImmediate(&camera->gameObject());
    }
}

TEST_F(CameraTest, CentreOfTheScreenLiesAlongForward) {
    for (const bool orthographic : {false, true}) {
        Camera* camera = MakeCamera({1, 2, 3}, {20, 30, 0});
        camera->orthographic = orthographic;
        const glm::vec3 world = camera->ScreenToWorldPoint({540, 960, 12});
        EXPECT_TRUE(Near(world, glm::vec3(1, 2, 3) + camera->transform().forward() * 12.0f, 1e-4f));
    }
}

TEST_F(CameraTest, PerspectiveEdgesFollowTheVerticalFieldOfView) {
    Camera* camera = MakeCamera();
    camera->fieldOfView = 60.0f;
    // The half height at depth 10 is 10 tan 30, about 5.77; the aspect of 0.5625 makes the half
    // width about 3.25.
    const float halfHeight = 10.0f * std::tan(glm::radians(30.0f));
    const float aspect = 1080.0f / 1920.0f;
    EXPECT_TRUE(Near(camera->ScreenToWorldPoint({1080, 1920, 10}), {halfHeight * aspect, halfHeight, 10}, 1e-4f));
    EXPECT_TRUE(Near(camera->WorldToScreenPoint({0, halfHeight, 10}), {540, 1920, 10}, 1e-2f));
    // Left of the screen is -X: the world is not mirrored.
    EXPECT_LT(camera->WorldToScreenPoint({-1, 0, 10}).x, 540.0f);
}

TEST_F(CameraTest, OrthographicSizeIsHalfTheHeightAtEveryDistance) {
    Camera* camera = MakeCamera({0, 0, -5});
    camera->orthographic = true;
    camera->orthographicSize = 4.0f;
    for (const float distance : {1.0f, 30.0f}) {
        const glm::vec3 corner = camera->ScreenToWorldPoint({1080, 1920, distance});
        // The half width is 4 * 0.5625 = 2.25 at either depth. The camera stands at z -5, so depth
        // 1 is z -4 and depth 30 is z 25.
        EXPECT_TRUE(Near(corner, {4.0f * 1080 / 1920, 4.0f, distance - 5.0f}, 1e-4f));
    }
}

TEST_F(CameraTest, ProjectionPutsNearAndFarAtTheEndsOfTheClipRange) {
    for (const bool orthographic : {false, true}) {
        Camera* camera = MakeCamera();
        camera->orthographic = orthographic;
        camera->nearClipPlane = 0.5f;
        camera->farClipPlane = 200.0f;
        // Dividing by w turns clip coordinates into the -1 to 1 range. The camera sits unturned at
        // the origin, so a point's z is its depth.
        const auto ndc = [&](const glm::vec3& p) {
            const glm::vec4 clip = camera->projectionMatrix() * camera->worldToCameraMatrix() * glm::vec4(p, 1);
            return glm::vec3(clip) / clip.w;
        };
        EXPECT_NEAR(ndc({0, 0, 0.5f}).z, -1.0f, 1e-4f);
        EXPECT_NEAR(ndc({0, 0, 200}).z, 1.0f, 1e-4f);
        // Right and up stay positive, so the projection mirrors neither axis.
        EXPECT_GT(ndc({1, 1, 10}).x, 0.0f);
        EXPECT_GT(ndc({1, 1, 10}).y, 0.0f);
    }
}

TEST_F(CameraTest, ViewMatrixLeavesTheCamerasScaleOut) {
    Camera* camera = MakeCamera({3, 0, 0}, {0, 90, 0});
    camera->transform().SetLocalScale({2, 3, 4});
    // Turned right, the camera looks along +X: a point ahead is straight in front.
    const glm::vec4 local = camera->worldToCameraMatrix() * glm::vec4(8, 0, 0, 1);
    // The point is 8 - 3 = 5 ahead. Were the scale of 4 along the view axis taken in, the depth
    // would come out as 1.25.
    EXPECT_TRUE(Near(glm::vec3(local), {0, 0, 5}, 1e-4f));
    EXPECT_TRUE(Near(camera->ScreenToWorldPoint({540, 960, 5}), {8, 0, 0}, 1e-4f));
}

TEST_F(CameraTest, RaysStartOnTheNearPlaneAndPassThroughTheScreenPoint) {
    Camera* camera = MakeCamera({0, 1, -4}, {15, 0, 0});
    const engine::Ray centre = camera->ScreenPointToRay({540, 960, 0});
    EXPECT_TRUE(Near(centre.direction, camera->transform().forward(), 1e-5f));
    EXPECT_TRUE(Near(centre.origin, camera->ScreenToWorldPoint({540, 960, camera->nearClipPlane}), 1e-5f));
    const engine::Ray corner = camera->ScreenPointToRay({100, 1800, 0});
    const glm::vec3 target = camera->ScreenToWorldPoint({100, 1800, 20});
    EXPECT_NEAR(glm::length(corner.direction), 1.0f, 1e-5f);
    // The second point lies at depth 20 under the same pixel, so the ray must head straight for
    // it.
    EXPECT_TRUE(Near(glm::normalize(target - corner.origin), corner.direction, 1e-4f));

    camera->orthographic = true;
    const engine::Ray parallel = camera->ScreenPointToRay({100, 1800, 0});
    EXPECT_TRUE(Near(parallel.direction, camera->transform().forward(), 1e-5f));
    // The ray starts at the near plane, hence the added distance. Length along the ray equals
    // depth here because an orthographic ray runs parallel to forward.
    EXPECT_TRUE(Near(parallel.GetPoint(10), camera->ScreenToWorldPoint({100, 1800, 10 + camera->nearClipPlane}), 1e-3f));
}

TEST_F(CameraTest, AspectFollowsTheScreenAndTheRect) {
    Camera* camera = MakeCamera();
    EXPECT_FLOAT_EQ(camera->aspect(), 1080.0f / 1920.0f);
    camera->rect = {0, 0, 0.5f, 0.25f};
    // Half of 1080 is 540 and a quarter of 1920 is 480, giving 1.125.
    EXPECT_FLOAT_EQ(camera->aspect(), 540.0f / 480.0f);
    // An empty rect must not divide by zero.
    camera->rect = {0, 0, 0, 0};
    EXPECT_FLOAT_EQ(camera->aspect(), 1.0f);
}

TEST_F(CameraTest, MainIsTheTaggedCameraElseTheFirstEnabledOne) {
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* first = MakeCamera();
    Camera* second = MakeCamera();
    // With no tag set, the camera made first wins.
    EXPECT_EQ(Camera::main(), first);
    second->gameObject().SetTag("MainCamera");
    EXPECT_EQ(Camera::main(), second);
    // The tag does not help a disabled camera, so the choice falls back to the first.
    second->SetEnabled(false);
    EXPECT_EQ(Camera::main(), first);
    first->gameObject().SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    EXPECT_TRUE(Camera::allCameras().empty());
}

}  // namespace
