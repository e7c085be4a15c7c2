#pragma once

namespace engine {
class RectTransform;
}
class DebugMode;
class PopupMes;
class UIInGame;
class UILoadGame;
class UIManager;
class UIToast;

// Builds the interface of a scene: the root canvas with the interface root,
// the toast and the message box, laid out at the 1080 x 1920 reference; for
// the game scene also the loading screen and the in-game overlay under them.
class UIFactory {
public:
    // Root, toast and message box; answers the root.
    static UIManager* Build();
    // Build with the loading screen and the in-game overlay (score, combo,
    // progress and stars, pause, resume and back) below the message box.
    static UIManager* BuildGame();
    static UIManager* CreateRoot();
    static UIToast* CreateToast(engine::RectTransform& root);
    static PopupMes* CreateMessageBox(engine::RectTransform& root);
    // The loading screen with the stage's name and the new player's hint.
    static UILoadGame* CreateLoadGame(engine::RectTransform& root);
    static UIInGame* CreateInGame(engine::RectTransform& root);
    // The version text in the corner becomes the ten-tap button, and the
    // developer panel (log, send, auto play) follows the flag.
    static void PlaceDebugMode(DebugMode& debugMode);
};
