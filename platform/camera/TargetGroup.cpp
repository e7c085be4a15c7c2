/*
 * Averages member positions by weight, with one test deciding which members take part.
 */
#include "platform/camera/TargetGroup.h"

namespace engine {

namespace {
bool Counts(const TargetGroup::Target& member) {
    const GameObject* object = member.target.Get();
    return object != nullptr && object->activeInHierarchy() && member.weight > 0.0f;
}
}  // namespace

bool TargetGroup::IsEmpty() const {
    for (const Target& member : m_Targets)
        if (Counts(member)) return false;
    return true;
}

glm::vec3 TargetGroup::Centre() const {
    glm::vec3 sum(0.0f);
    float weights = 0.0f;
    for (const Target& member : m_Targets) {
        if (!Counts(member)) continue;
        sum += member.target->transform().position() * member.weight;
        weights += member.weight;
    }
    // Weights 1 and 3 at x = 0 and x = 4 give x = 3. Counted weights are positive, so a zero sum
    // means no member counted.
    return weights > 0.0f ? sum / weights : transform().position();
}

}  // namespace engine
