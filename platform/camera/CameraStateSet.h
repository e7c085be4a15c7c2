#pragma once
// Named camera set-ups, one virtual camera each: playing a state makes its
// camera the live one (the others are switched off), and the brain blends.
#include "platform/camera/VirtualCamera.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

#include <string>
#include <vector>

namespace engine {

class CameraStateSet : public Component {
public:
    struct State {
        std::string name;
        Handle<VirtualCamera> camera;
    };

    std::vector<State> states;

    // False, changing nothing, for a name that is no state.
    bool Play(const std::string& name);
    const std::string& Current() const { return current; }

private:
    std::string current;
};

}  // namespace engine
