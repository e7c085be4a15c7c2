#pragma once
// One entry of a scene's list of screens: its name and the function that
// builds it under the interface root and answers its component.
#include <string_view>

namespace engine {
class Component;
class RectTransform;
}  // namespace engine

struct ScreenBuild {
    std::string_view name;
    engine::Component* (*build)(engine::RectTransform& root) = nullptr;

    // A screen's own build function as an entry.
    template <auto Build>
    static engine::Component* Of(engine::RectTransform& root) {
        return Build(root);
    }
};
