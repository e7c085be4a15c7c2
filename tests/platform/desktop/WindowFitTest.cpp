#include "platform/desktop/DesktopBackend.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowFitTest, APortraitWindowShrinksToTheUsableAreaKeepingItsShape) {
    const struct {
        glm::ivec2 usable;
        glm::ivec2 expected;
    } cases[] = {
        {{1920, 1200}, {540, 960}},  // fits: as asked
        {{1280, 720}, {364, 648}},   // the height decides, with room for a title bar
        {{1366, 728}, {368, 655}},
        {{400, 2000}, {360, 640}},   // a narrow screen: the width decides
        {{0, 0}, {540, 960}},        // no usable area known
    };
    for (const auto& c : cases) {
        const glm::ivec2 size = engine::DesktopBackend::FitWindow({540, 960}, c.usable);
        EXPECT_EQ(size, c.expected) << c.usable.x << "x" << c.usable.y;
        if (c.usable.y > 0) {
            EXPECT_LT(size.y, c.usable.y);
        }
        EXPECT_GT(size.y, size.x);
    }
}

}  // namespace
