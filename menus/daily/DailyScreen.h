#pragma once
#include "menus/daily/RewardType.h"

#include <memory>

namespace engine {
class RectTransform;
struct Sprite;
}  // namespace engine
class PopupDailyLogin;

// The daily reward over a dimmed backdrop: seven day cells in two rows,
// the status line, the x2 and plain claim buttons and a close button.
class DailyScreen {
public:
    static PopupDailyLogin* Build(engine::RectTransform& root);
    // What a reward gives, at a glance: diamonds, a ball or a song.
    static std::shared_ptr<engine::Sprite> PictureOf(RewardType type);
};
