#pragma once
#include <cstdint>
#include <string_view>

namespace engine {
class Animator;
}

// The selectable look states; each value's name is its animator trigger.
enum class AnimatorBase : std::int32_t { Normal = 0, Highlighted = 1, Pressed = 2, Disabled = 3 };

std::string_view AnimatorBaseName(AnimatorBase value);

class AnimatorExtend {
public:
    // Fires the state's trigger only on an animator that is shown.
    static void SetTrigger(engine::Animator* animator, AnimatorBase trigerBase);
};
