#pragma once
// Puts every static back to its start state between tests: the scene, time,
// dispatcher, routines, wall clock, input, loop, random seed, then every
// reset that classes registered for their own statics.
#include <functional>

namespace engine {

class StaticReset {
public:
    static void Register(std::function<void()> reset);
    static void ResetAll();
};

}  // namespace engine
