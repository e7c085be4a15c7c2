#pragma once
// How this GL device draws what the quality level asks for. A software
// rasteriser pays for every pixel on the CPU: a scene drawn smaller and
// stretched over the window costs it more than the pixels saved, and every
// texel of a shadow map costs it as much as a pixel of the screen. So it
// draws at full size straight into the window and fills only the part of
// the shadow map that the view shows. A hardware device draws as asked.
#include <string_view>

namespace engine {

struct RenderBudget {
    // Share of the screen's size the scene is drawn at.
    float resolutionScale = 1.0f;
    // The shadow map is drawn only where the camera sees lit surfaces, into
    // a target little larger than that part, at 16 bits a texel: half the
    // bytes to clear, write and read of 24, still far finer than the bias.
    bool fitShadows = false;

    // The GL renderer string names a software rasteriser.
    static bool IsSoftware(std::string_view renderer);
    static RenderBudget For(std::string_view renderer, float askedScale);
};

}  // namespace engine
