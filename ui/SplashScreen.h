#pragma once

namespace engine {
class RectTransform;
}
class UIAnimation;

// The first picture of every start: the game's name over the backdrop and
// the start-up's status line at the foot, up until the first screen opens.
class SplashScreen {
public:
    static UIAnimation* Build(engine::RectTransform& root);
};
