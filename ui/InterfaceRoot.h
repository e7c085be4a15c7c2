#pragma once

class UIManager;

// The interface root of a scene: the canvas at the 1080 x 1920 reference
// with its manager and the build version in the lower corner. Screens are
// built under it.
class InterfaceRoot {
public:
    // The canvas height, in reference units, a landscape window still gets.
    static constexpr float MinimumHeight = 1640.0f;

    static UIManager* Build();
};
