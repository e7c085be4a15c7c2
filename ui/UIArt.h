#pragma once
#include <glm/vec4.hpp>

#include <memory>
#include <string>

namespace engine {
struct Sprite;
}

// The interface's pictures and colours: the shapes the art tool paints
// under resources/ui (white, tinted when drawn) and icons from the icon font.
class UIArt {
public:
    // Sliced shapes; null (logged once) when the file is missing, and the
    // image then draws as a plain rectangle.
    static std::shared_ptr<engine::Sprite> Panel();
    static std::shared_ptr<engine::Sprite> Button();
    static std::shared_ptr<engine::Sprite> Bar();
    static std::shared_ptr<engine::Sprite> Frame();
    // An icon of the interface icon font at a pixel size.
    static std::shared_ptr<engine::Sprite> Icon(char32_t codepoint, int size = 72);

    // Theme colours of the interface.
    static constexpr glm::vec4 panelColor{0.10f, 0.11f, 0.19f, 0.96f};
    static constexpr glm::vec4 accentColor{0.98f, 0.35f, 0.56f, 1.0f};
    static constexpr glm::vec4 secondColor{0.24f, 0.80f, 0.95f, 1.0f};
    static constexpr glm::vec4 textColor{0.97f, 0.97f, 1.0f, 1.0f};
    static constexpr glm::vec4 dimColor{0.0f, 0.0f, 0.05f, 0.6f};

    // Icon font characters.
    static constexpr char32_t iconInfo = 0xE88E;
    static constexpr char32_t iconError = 0xE000;
    static constexpr char32_t iconUnlock = 0xE898;
    static constexpr char32_t iconLoading = 0xE88B;
    static constexpr char32_t iconTip = 0xE0F0;
};
