/*
 * Checks how Reachability picks its answer: an override wins, otherwise a probe is asked and its
 * result kept. A counting probe with a switchable answer shows when a fresh probe happens.
 */
#include "platform/net/Reachability.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

class ReachabilityTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Probe and override are static state, so they are cleared here to keep one test from
        // steering the next.
        Reachability::SetProbe(nullptr);
        Reachability::SetOverride(std::nullopt);
    }
};

int probes = 0;
bool answer = true;
bool CountingProbe() {
    ++probes;
    return answer;
}

TEST_F(ReachabilityTest, OverrideDecides) {
    Reachability::SetOverride(false);
    EXPECT_FALSE(Reachability::IsReachable());
    EXPECT_EQ(Reachability::Current(), NetworkReach::NotReachable);
    Reachability::SetOverride(true);
    EXPECT_TRUE(Reachability::IsReachable());
    EXPECT_EQ(Reachability::Current(), NetworkReach::ViaLocalNetwork);
}

// Several questions in a frame cost one probe; dropping an override or
// forgetting asks again.
TEST_F(ReachabilityTest, TheProbedAnswerIsKeptUntilForgotten) {
    probes = 0;
    answer = false;
    Reachability::SetProbe(&CountingProbe);
    EXPECT_FALSE(Reachability::IsReachable());
    // The probe would now say true, yet the next query still gives false, which proves the answer
    // was kept.
    answer = true;
    EXPECT_FALSE(Reachability::IsReachable());
    EXPECT_EQ(probes, 1);
    Reachability::Forget();
    EXPECT_TRUE(Reachability::IsReachable());
    EXPECT_EQ(probes, 2);
    // The override answers without probing; the count moves from 2 to 3 only after it is dropped.
    Reachability::SetOverride(false);
    EXPECT_FALSE(Reachability::IsReachable());
    Reachability::SetOverride(std::nullopt);
    EXPECT_TRUE(Reachability::IsReachable());
    EXPECT_EQ(probes, 3);
}

}  // namespace
}  // namespace engine
