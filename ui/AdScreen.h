#pragma once

namespace engine {
class RectTransform;
}
class UIAdPanel;

// The local network's ad above every other screen, over the shaded game:
// a card with the close button, the ad's name, a big count-down and a line on
// the reward. Hidden while no ad plays.
class AdScreen {
public:
    static UIAdPanel* Build(engine::RectTransform& root);
};
