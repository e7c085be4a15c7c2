#include "gameplay/CameraSmoothDampPositionY.h"

#include <algorithm>
#include <cmath>

// The same steps as Transform::QuatToEuler's first angle, so the floats agree.
float CameraSmoothDampPositionY::PitchOf(const glm::quat& rotation) {
    const glm::vec3 f = rotation * glm::vec3(0.0f, 0.0f, 1.0f);
    const float degrees = glm::degrees(std::asin(std::clamp(-f.y, -1.0f, 1.0f)));
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped < 0.0f) wrapped += 360.0f;
    return wrapped >= 359.9999f ? 0.0f : wrapped;
}

// A turn by zero about any axis is exactly the identity, which the products keep.
glm::quat CameraSmoothDampPositionY::PitchAlone(float degrees) {
    const glm::quat none(1.0f, 0.0f, 0.0f, 0.0f);
    return none * glm::angleAxis(glm::radians(degrees), glm::vec3(1.0f, 0.0f, 0.0f)) * none;
}
