/*
 * Checks the table of layer names and the bit masks built from it, at the ends of the range 0 to
 * 31 and beyond. The names are shared static state, so the fixture resets them before and after
 * each case.
 */
#include "platform/engine/StaticReset.h"
#include "platform/physics/LayerMask.h"

#include <gtest/gtest.h>

namespace {

using engine::LayerMask;

class LayerMaskTest : public ::testing::Test {
protected:
    void SetUp() override { engine::StaticReset::ResetAll(); }
    void TearDown() override { engine::StaticReset::ResetAll(); }
};

TEST_F(LayerMaskTest, NamesMapToLayersBothWays) {
    EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
    EXPECT_EQ(LayerMask::NameToLayer("Ball"), -1);
    ASSERT_TRUE(LayerMask::SetLayerName(9, "Ball"));
    EXPECT_EQ(LayerMask::NameToLayer("Ball"), 9);
    EXPECT_EQ(LayerMask::LayerToName(9), "Ball");
    EXPECT_EQ(LayerMask::NameToLayer(""), -1);  // unnamed layers are not found by an empty name
    EXPECT_EQ(LayerMask::LayerToName(32), "");
    EXPECT_FALSE(LayerMask::SetLayerName(-1, "Bad"));
    EXPECT_FALSE(LayerMask::SetLayerName(32, "Bad"));
}

TEST_F(LayerMaskTest, MasksHoldTheNamedLayers) {
    LayerMask::SetLayerName(9, "Ball");
    LayerMask::SetLayerName(12, "Note");
    // A name that no layer has adds no bit, so the mask is 512 + 4096 = 4608.
    const LayerMask mask = LayerMask::GetMask({"Ball", "Note", "Missing"});
    EXPECT_EQ(mask.value, (1u << 9) | (1u << 12));
    EXPECT_TRUE(mask.Contains(9));
    EXPECT_FALSE(mask.Contains(0));
    // Shifting a 32-bit value by 40 or by -1 is undefined in C++, so layers outside the range need
    // an answer of their own.
    EXPECT_FALSE(mask.Contains(40));
    EXPECT_FALSE(LayerMask::Everything().Contains(-1));
    EXPECT_TRUE(LayerMask::Everything().Contains(31));
}

TEST_F(LayerMaskTest, StaticResetForgetsTheGamesNames) {
    LayerMask::SetLayerName(9, "Ball");
    engine::StaticReset::ResetAll();
    EXPECT_EQ(LayerMask::NameToLayer("Ball"), -1);
    EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
}

}  // namespace
