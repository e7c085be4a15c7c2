#pragma once

namespace engine {
class RectTransform;
}
class PopupRate;

// The star-rating prompt: five star buttons, "Rate" and "Close".
class StarRateScreen {
public:
    static PopupRate* Build(engine::RectTransform& root);
};
