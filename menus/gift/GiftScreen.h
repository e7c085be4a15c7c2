#pragma once

namespace engine {
class RectTransform;
}
class PopupReward;

// The gift popup: a wrapped gift with its title, the revealed reward that
// rises with a burst of stars, and the manual claim buttons.
class GiftScreen {
public:
    static PopupReward* Build(engine::RectTransform& root);
};
