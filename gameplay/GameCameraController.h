#pragma once
#include "core/BaseSingleton.h"

#include <string>

// The camera rig as the running level and the ball see it: a follow switch
// and named states. Without a rig in the scene the calls only record.
class GameCameraController : public BaseSingleton<GameCameraController> {
public:
    static void SetEnable(bool on);
    static void PlayState(const std::string& state);

    static bool IsEnabled() { return enabled; }
    static const std::string& CurrentState() { return currentState; }
    static void ResetStatics();

private:
    static inline bool enabled = true;
    static inline std::string currentState;
};
