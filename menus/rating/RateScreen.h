#pragma once

namespace engine {
class RectTransform;
}
class PopupNewRate;

// The rating prompt: a question, five stars for the look, "Rate" and "Not now".
class RateScreen {
public:
    static PopupNewRate* Build(engine::RectTransform& root);
};
