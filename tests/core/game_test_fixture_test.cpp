// The shared game fixture keeps each test to what it owns: the device ids
// read the test's own machine id file, not the host's, also after a restart
// in the middle of the test.
#include "platform/engine/StaticReset.h"
#include "platform/sdk/DeviceIds.h"
#include "tests/support/GameTest.h"

#include <fstream>

namespace {

using GameTestFixture = GameTest;

TEST_F(GameTestFixture, TheDeviceIdComesFromTheTestsOwnMachineIdAlsoAfterARestart) {
    const std::string file = dataDir + "-machine-id";
    std::ofstream(file) << "00112233445566778899aabbccddeeff\n";
    const std::string first = sdk::DeviceIds::DeviceUniqueIdentifier();

    engine::StaticReset::ResetAll();
    std::ofstream(file) << "ffeeddccbbaa99887766554433221100\n";
    EXPECT_NE(sdk::DeviceIds::DeviceUniqueIdentifier(), first) << "the id follows the test's file, not the host's";
}

}  // namespace
