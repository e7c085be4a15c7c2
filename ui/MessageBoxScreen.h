#pragma once

namespace engine {
class RectTransform;
}
class PopupMes;

// The shared message box: a dimmed backdrop that fades in and a box that
// rises from the bottom with the title, the message and the Confirm and
// Cancel buttons in one column that follows its content.
class MessageBoxScreen {
public:
    static PopupMes* Build(engine::RectTransform& root);
};
