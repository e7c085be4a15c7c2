#pragma once
#include "platform/engine/GameObject.h"

// Builds what the player sees around the running level: the main camera
// with its rig (named set-ups for the game states, the in-game camera
// following the ball), the sun, the stage themes, the road colours, the
// backgrounds and the environment effects.
class VisualFactory {
public:
    static constexpr const char* CameraName = "Main Camera";
    static constexpr const char* RigName = "CameraRig";
    static constexpr const char* LanternName = "Lantern";
    // The mark ahead of the ball that follows the finger's drag.
    static constexpr const char* DragGuideName = "DragGuide";

    // `player` is the ball's root as PlayerFactory made it.
    static void Create(engine::GameObject* player);
};
