#pragma once

namespace engine {
class RectTransform;
}
class PopupBall;

// The ball shop: a header with the way back, the wallet and the coins for a
// video over the ball turning on the road, and the grid of ball cells
// cloned from one template. It wires the main screen's shop button.
class ShopScreen {
public:
    static PopupBall* Build(engine::RectTransform& root);
};
