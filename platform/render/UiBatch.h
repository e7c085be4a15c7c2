#pragma once
// Draws an interface draw list over the 3D scene with one GL call per batch.
// Only while a windowed backend's context is current; it answers 0 draw
// calls otherwise. Main thread only.
#include "platform/render/UiDrawList.h"

#include <memory>

namespace engine {

class UiBatch {
public:
    // Draws the list onto a screen of width x height pixels; answers the GL
    // draw calls made.
    static int Draw(const UiDrawList& list, int width, int height);
    static int lastDrawCalls();
    // Forgets the GL side without touching GL: for tests and a new context.
    static void Reset();
};

}  // namespace engine
