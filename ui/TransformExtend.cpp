#include "ui/TransformExtend.h"

void TransformExtend::SetPosition(engine::Transform& transform, const glm::vec3& position) {
    transform.SetPosition(position);
}

void TransformExtend::SetPosition(engine::Transform& transform, float x, float y, float z) {
    transform.SetPosition({x, y, z});
}

void TransformExtend::SetLocalPosition(engine::Transform& transform, const glm::vec3& position) {
    transform.SetLocalPosition(position);
}

void TransformExtend::SetLocalPosition(engine::Transform& transform, float x, float y, float z) {
    transform.SetLocalPosition({x, y, z});
}

void TransformExtend::SetLocalX(engine::Transform& transform, float x) {
    glm::vec3 position = transform.localPosition();
    position.x = x;
    transform.SetLocalPosition(position);
}

void TransformExtend::SetLocalY(engine::Transform& transform, float y) {
    glm::vec3 position = transform.localPosition();
    position.y = y;
    transform.SetLocalPosition(position);
}

void TransformExtend::SetLocalZ(engine::Transform& transform, float z) {
    glm::vec3 position = transform.localPosition();
    position.z = z;
    transform.SetLocalPosition(position);
}

void TransformExtend::SetLocalRotation(engine::Transform& transform, const glm::vec3& eulerAngles) {
    transform.SetLocalEulerAngles(eulerAngles);
}

void TransformExtend::ResetTranform(engine::Transform& transform) {
    transform.SetLocalPosition(glm::vec3(0.0f));
    transform.SetLocalEulerAngles(glm::vec3(0.0f));
    transform.SetLocalScale(glm::vec3(1.0f));
}
