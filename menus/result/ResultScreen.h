#pragma once

namespace engine {
class RectTransform;
}
class UIGameOver;

// The end-of-run screen: the continue offer with its count-down ring, and
// the result panel with the stars, score, record line, accuracy, combo,
// rank, two suggestion cards and the back, restart and next buttons.
class ResultScreen {
public:
    static UIGameOver* Build(engine::RectTransform& root);
};
