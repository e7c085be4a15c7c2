#pragma once

namespace engine {
class RectTransform;
}
class UIToast;

// The banner that slides down from above the top edge: an icon and a
// message in a row on a panel that follows the message's height, and the
// clear full-screen blocker of loading toasts.
class ToastScreen {
public:
    static UIToast* Build(engine::RectTransform& root);
};
