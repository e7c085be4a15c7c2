#pragma once
// Runs the interface each frame: pointer events and the back key in the
// input stage (before the game's own handlers), layout and the draw list in
// the render stage, after the 3D scene. Main thread only.
#include "platform/engine/Handle.h"
#include "platform/render/UiDrawList.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <functional>
#include <string>

namespace engine {

class Component;
class GameObject;
class Graphic;
class Selectable;

class UiSystem {
public:
    // Hooks the interface into the frame; again after a reset.
    static void Install();

    // Lays out every root canvas and builds the frame's draw list.
    static const UiDrawList& Build();
    // The list of the last frame (or the last Build); after a frame with
    // no drawing context it is built when first asked for.
    static const UiDrawList& drawList();
    // GL draw calls of the last drawn frame; 0 headless.
    static int lastDrawCalls();

    // With nothing drawn the frame's layout pass is left until something
    // reads a laid-out rectangle: the readers call this, which runs it once.
    static void EnsureLayout() {
        if (layoutPending) LayOutPending();
    }
    static bool layoutPending;

    // The input stage's work: pointer events, then the back key.
    static void ProcessInput();

    // Topmost active raycast target under a screen point, or null.
    static Graphic* Raycast(glm::vec2 screenPoint);
    static bool IsPointerOverUi(glm::vec2 screenPoint) { return Raycast(screenPoint) != nullptr; }

    // Handlers of the back key, newest first; the first that answers true
    // takes the key from the game. A handler ends with its owner.
    static void AddBackHandler(const Component& owner, std::function<bool()> handler);

    // Keys walk the interface without a pointer: the arrow keys (a gamepad's
    // d-pad arrives as them) move the focus to the nearest control on screen
    // that way, and Enter or Space clicks the focused one; with none focused
    // they tap the middle of the screen when no interface lies there (the
    // scene's touch panel: start or resume the run). Walking is off while a
    // run is played, when the arrows steer.
    static void SetKeyWalking(bool on);
    // The focused control, drawn with a ring around it; null when none.
    static Selectable* focused();
    static void SetFocus(Selectable* control);
    static glm::vec4 focusRingColor;

    // Pixels a press must move before it becomes a drag.
    static float dragThreshold;

    // A capture to take once the frame is drawn (the developer key).
    static void RequestCapture(std::string path, std::function<void(bool)> onDone = nullptr);

    static void Reset();

private:
    static void LayOutPending();
};

}  // namespace engine
