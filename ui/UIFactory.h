#pragma once

namespace engine {
class RectTransform;
}
class PopupMes;
class UIManager;
class UIToast;

// Builds the interface spine of a scene: the root canvas with the interface
// root, the toast and the message box, laid out at the 1080 x 1920 reference.
class UIFactory {
public:
    // Root, toast and message box; answers the root.
    static UIManager* Build();
    static UIManager* CreateRoot();
    static UIToast* CreateToast(engine::RectTransform& root);
    static PopupMes* CreateMessageBox(engine::RectTransform& root);
};
