/*
 * Names the four stages an element passes through while it is shown and hidden, and turns them
 * into text.
 */
#pragma once
#include <cstdint>
#include <string_view>

// Show state of a screen or popup.
enum class UIAnimStatus : std::int32_t { IsHide = 0, IsAnimationShow = 1, IsAnimationHide = 2, IsShow = 3 };

constexpr std::string_view ToString(UIAnimStatus status) {
    switch (status) {
        case UIAnimStatus::IsHide: return "IsHide";
        case UIAnimStatus::IsAnimationShow: return "IsAnimationShow";
        case UIAnimStatus::IsAnimationHide: return "IsAnimationHide";
        case UIAnimStatus::IsShow: return "IsShow";
    }
    // Reached only by a value outside the four, such as one cast from an integer.
    return "";
}
