#pragma once

namespace engine {
class RectTransform;
}
class PopupDailyLogin;

// The daily reward over a dimmed backdrop: seven day cells in two rows,
// the status line, the x2 and plain claim buttons and a close button.
class DailyScreen {
public:
    static PopupDailyLogin* Build(engine::RectTransform& root);
};
