/*
 * Switches between named cameras by enabling one and disabling the rest.
 */
#include "platform/camera/CameraStateSet.h"

#include <algorithm>

namespace engine {

bool CameraStateSet::Play(const std::string& name) {
    const auto found = std::find_if(states.begin(), states.end(), [&name](const State& s) { return s.name == name; });
    if (found == states.end()) return false;
    current = name;
    for (const State& state : states) {
        if (VirtualCamera* camera = state.camera.Get()) camera->SetEnabled(false);
    }
    // Switching on comes last, so a camera shared by several states still ends up enabled.
    if (VirtualCamera* camera = found->camera.Get()) camera->SetEnabled(true);
    return true;
}

}  // namespace engine
