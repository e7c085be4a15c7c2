#pragma once

namespace engine {
class RectTransform;
}
class UILoadGame;

// The loading screen over the scene: the stage's name and description, the
// percent, the bar and the status line in one column, and the new
// player's hint on how the ball is steered.
class LoadGameScreen {
public:
    static UILoadGame* Build(engine::RectTransform& root);
};
