#pragma once
// Puts every static back to its start state between tests: the scene, time,
// dispatcher, routines, wall clock, input, loop, random seed, then every
// reset that classes registered for their own statics.
#include <functional>
#include <utility>

namespace engine {

class StaticReset {
public:
    static void Register(std::function<void()> reset);
    static void ResetAll();

    // Registers where it is declared, once:
    //   const engine::StaticReset::Entry resetStatics{&Foo::ResetStatics};
    // at namespace scope beside the statics, or as a function's static.
    struct Entry {
        explicit Entry(std::function<void()> reset) { Register(std::move(reset)); }
    };
};

}  // namespace engine
