#pragma once
#include <glm/vec4.hpp>

// The colours an item's price and picture are drawn in, by its unlock terms
// and whether the player can meet them. The shop's screen sets the first
// four from the theme.
struct ItemUnlockTypeColor {
    glm::vec4 coinColor{1.0f};
    glm::vec4 iapColor{1.0f};
    glm::vec4 starColor{1.0f};
    glm::vec4 videoColor{1.0f};
    glm::vec4 notEnoughtColor{0.0f, 0.0f, 0.0f, 0.95f};
    glm::vec4 lockColor{0.0f, 0.0f, 0.0f, 0.95f};
    glm::vec4 unLockColor{1.0f, 1.0f, 1.0f, 1.0f};
};
