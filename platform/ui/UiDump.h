#pragma once
// What the interface shows, as a script writer reads it: the active tree of
// every root canvas with object names, shown texts, screen rectangles and
// whether a tap would reach each control. Scripts find their elements here
// by name (`wait`, `tap`), and `--dump-ui` prints the tree whenever the
// shown screen changes.
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct UiElement {
    std::string name;
    // Below its root canvas; the canvas is 0.
    int depth = 0;
    // Screen pixels from the bottom left: x, y, width, height.
    glm::vec4 rect{0.0f};
    // The product of the group alphas above it (a fading screen is below 1).
    float alpha = 1.0f;
    // The text it draws, empty when it draws none.
    std::string text;
    // It answers presses (a button, a toggle, a slider, ...).
    bool control = false;
    // A control that takes a tap on its centre now: enabled, interactable,
    // not faded out, and the hit test there reaches it.
    bool interactable = false;

    glm::vec2 centre() const { return {rect.x + rect.z * 0.5f, rect.y + rect.w * 0.5f}; }
};

class UiDump {
public:
    // Shown texts are cut to this many bytes in a dump.
    static constexpr std::size_t maxTextBytes = 80;

    // Active objects under enabled root canvases in drawing order, parents
    // before their children; subtrees faded out to nothing are left out.
    static std::vector<UiElement> Collect();
    // The topmost interactable element with this object name.
    static std::optional<UiElement> FindInteractable(std::string_view name);

    // One line per element, indented by depth:
    //   Pause [980,1650 100x100] tap
    //   StageName [40,60 1000x70] "Neon Drift"
    // "tap": a tap reaches it now; "off": a control that takes no tap now.
    static std::vector<std::string> Describe(const std::vector<UiElement>& elements);
    // Tells one shown screen from another: names, depths and what takes a
    // tap, not texts or places, which change all through play.
    static std::string Signature(const std::vector<UiElement>& elements);

    // Logs the tree each time the shown screen changes, from the frame's
    // render stage on (after the interface is laid out). Again after a reset.
    static void Watch();
};

}  // namespace engine
