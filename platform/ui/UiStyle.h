#pragma once
// What the screen builder takes instead of numbers: where a rectangle sits
// and how labels, panels, icons, buttons, bars and stacks look. Plain
// records; the game's theme fills them.
#include "platform/ui/Layout.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <memory>

namespace engine {

// A size or a flexible share a rectangle leaves to its content (and the
// layout group's own rule) instead of asking for one.
inline constexpr float FromContent = -1.0f;

// A point of the parent the rectangle hangs from (its pivot there), or an
// edge or the whole parent it stretches along.
enum class Anchor {
    TopLeft, Top, TopRight,
    Left, Centre, Right,
    BottomLeft, Bottom, BottomRight,
    // The full width at the top, across the middle or at the bottom.
    StretchTop, StretchMiddle, StretchBottom,
    // The full height at the left or the right.
    StretchLeft, StretchRight,
    Stretch,
};

struct Place {
    Anchor anchor = Anchor::Stretch;
    // Along an axis the anchor does not stretch.
    glm::vec2 size{0.0f};
    // From the anchor point, right and up positive.
    glm::vec2 offset{0.0f};
    // On each side of an axis the anchor stretches.
    glm::vec2 inset{0.0f};
};

struct TextStyle {
    int size = 36;
    glm::vec4 color{1.0f};
    TextAnchor alignment = TextAnchor::MiddleCenter;
    // The smallest size a text too big for its rectangle shrinks to; 0
    // keeps the size.
    int minSize = 0;
};

// A picture (sliced when it has borders) or, without one, a plain rectangle.
struct PanelStyle {
    std::shared_ptr<Sprite> sprite;
    glm::vec4 color{1.0f};
    // Whether it stops presses.
    bool raycast = false;
};

struct IconStyle {
    std::shared_ptr<Sprite> sprite;
    glm::vec4 color{1.0f};
};

// A panel with a centred label; in a row or column it asks for its height
// and shares the width.
struct ButtonStyle {
    PanelStyle back;
    TextStyle label;
    float height = 120.0f;
};

// A panel with a centred icon that covers `iconScale` of it.
struct IconButtonStyle {
    PanelStyle back;
    IconStyle icon;
    float iconScale = 0.6f;
};

// A track with a fill over it; shows a value and takes no presses.
struct BarStyle {
    std::shared_ptr<Sprite> sprite;
    glm::vec4 back{1.0f, 1.0f, 1.0f, 0.25f};
    glm::vec4 fill{1.0f};
};

// A row or a column: children laid out one after another.
struct StackStyle {
    RectOffset padding;
    float spacing = 0.0f;
    TextAnchor alignment = TextAnchor::UpperLeft;
    // Children share the free space along the stack / fill it across.
    bool expandAlong = false;
    bool expandAcross = true;
};

}  // namespace engine
