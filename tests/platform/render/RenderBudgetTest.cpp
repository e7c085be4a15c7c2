/*
 * Checks how a renderer's name and the asked resolution scale become a budget: software renderers
 * get full scale and fitted shadows, while others keep the asked scale without fitting.
 */
#include "platform/render/RenderBudget.h"

#include <gtest/gtest.h>

namespace {

using engine::RenderBudget;

TEST(RenderBudget, SoftwareDrawsAtFullSizeWithAFittedMapAndHardwareAsAsked) {
    // The same software name is asked for 0.9 and 0.7 and gives 1.0 both times, so the asked scale
    // has no say there.
    const struct {
        const char* renderer;
        float asked;
        float scale;
        bool fitted;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", 0.9f, 1.0f, true},
        {"llvmpipe (LLVM 15.0.6, 256 bits)", 0.7f, 1.0f, true},
        {"softpipe", 0.8f, 1.0f, true},
        {"Software Rasterizer", 0.8f, 1.0f, true},
        {"DRI swrast", 0.9f, 1.0f, true},
        {"Laptop Graphics 620 (GT2)", 0.9f, 0.9f, false},
        // A hardware driver built with the same compiler is still hardware.
        {"Desktop Card 6600 (gfx1032, LLVM 15.0.6)", 0.7f, 0.7f, false},
        {"Desktop Card 6600 (gfx1032, LLVM 15.0.6)", 1.0f, 1.0f, false},
        // No name read (no context yet): nothing is assumed.
        {"", 0.8f, 0.8f, false},
    };
    for (const auto& c : cases) {
        const RenderBudget budget = RenderBudget::For(c.renderer, c.asked);
        EXPECT_FLOAT_EQ(budget.resolutionScale, c.scale) << c.renderer;
        EXPECT_EQ(budget.fitShadows, c.fitted) << c.renderer;
    }
}

}  // namespace
