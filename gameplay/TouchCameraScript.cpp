/*
 * Converts screen points to world points through the camera on its own object, looked up again if
 * it was not there at creation.
 */
#include "gameplay/TouchCameraScript.h"

#include "platform/engine/GameObject.h"

void TouchCameraScript::OnCreated() { currCamera = gameObject().GetComponent<engine::Camera>(); }

glm::vec3 TouchCameraScript::GetPositionInWorld(const glm::vec3& eventPos) {
    // The z passed in is discarded for defaultTouchZ.
    touchPos = glm::vec3(eventPos.x, eventPos.y, defaultTouchZ);
    // The camera may have been added after this script.
    if (currCamera == nullptr) currCamera = gameObject().GetComponent<engine::Camera>();
    return currCamera != nullptr ? currCamera->ScreenToWorldPoint(touchPos) : touchPos;
}
