#pragma once

namespace engine {
class RectTransform;
}
class UIInGame;

// The overlay over the running level. The upcoming road comes down the
// middle from the top, and what lies below the ball is road already run:
// the progress runs along the top edge, the score and the streak sit in
// the top corners, and the rank words, the tap-to-play prompt and the
// stage name go under the ball. While paused the screen dims under a
// round resume button.
class InGameScreen {
public:
    static UIInGame* Build(engine::RectTransform& root);
};
