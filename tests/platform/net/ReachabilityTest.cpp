#include "platform/net/Reachability.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

class ReachabilityTest : public ::testing::Test {
protected:
    void TearDown() override { Reachability::SetOverride(std::nullopt); }
};

TEST_F(ReachabilityTest, OverrideDecides) {
    Reachability::SetOverride(false);
    EXPECT_FALSE(Reachability::IsReachable());
    EXPECT_EQ(Reachability::Current(), NetworkReach::NotReachable);
    Reachability::SetOverride(true);
    EXPECT_TRUE(Reachability::IsReachable());
    EXPECT_EQ(Reachability::Current(), NetworkReach::ViaLocalNetwork);
}

}  // namespace
}  // namespace engine
