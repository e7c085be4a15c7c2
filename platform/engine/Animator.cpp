/*
 * Fires triggers and looks up parameters by name; the lookups use find, so reading an unset name
 * adds no entry.
 */
#include "platform/engine/Animator.h"

namespace engine {

void Animator::SetTrigger(const std::string& name) {
    // Two firings before a take count as one.
    triggers_.insert(name);
    // Taking or resetting the trigger leaves this name.
    lastTrigger_ = name;
}

bool Animator::GetBool(const std::string& name) const {
    const auto found = bools_.find(name);
    return found != bools_.end() && found->second;
}

float Animator::GetFloat(const std::string& name) const {
    const auto found = floats_.find(name);
    return found != floats_.end() ? found->second : 0.0f;
}

}  // namespace engine
