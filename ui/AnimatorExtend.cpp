/*
 * Turns a look state into the trigger of the same name and fires it, skipping a null animator or
 * one whose object is inactive in the hierarchy.
 */
#include "ui/AnimatorExtend.h"

#include "platform/engine/Animator.h"
#include "platform/engine/GameObject.h"

#include <string>

std::string_view AnimatorBaseName(AnimatorBase value) {
    switch (value) {
        case AnimatorBase::Normal: return "Normal";
        case AnimatorBase::Highlighted: return "Highlighted";
        case AnimatorBase::Pressed: return "Pressed";
        case AnimatorBase::Disabled: return "Disabled";
    }
    // Reached by a number cast to the enum that matches no state.
    return "Normal";
}

void AnimatorExtend::SetTrigger(engine::Animator* animator, AnimatorBase trigerBase) {
    if (animator == nullptr || !animator->gameObject().activeInHierarchy()) return;
    animator->SetTrigger(std::string(AnimatorBaseName(trigerBase)));
}
