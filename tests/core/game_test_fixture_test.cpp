// The shared test fixtures keep each test to what it owns: the device ids
// read the test's own machine id file, not the host's, also after a restart
// in the middle of the test, and a test's folder goes with its process even
// when that ends in exit(), as a death test's child does.
#include "platform/engine/StaticReset.h"
#include "platform/sdk/DeviceIds.h"
#include "tests/support/GameTest.h"
#include "tests/support/TestFolder.h"

#include <gmock/gmock.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string_view>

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

// A death test's child is a fresh run of the program ("threadsafe") or a
// fork that holds its parent's folders too ("fast"), which stay the parent's.
// A fork is tried only while this process runs no other thread: a forked
// child's exit() would wait on threads it does not have (the shared writer's,
// started by an earlier test of the same process).
TEST(TestFolderTest, AFolderGoesWithAProcessThatEndsInExit) {
    const TestFolder kept;
    const bool alone = std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                                     std::filesystem::directory_iterator{}) == 1;
    for (const char* style : {"threadsafe", "fast"}) {
        if (std::string_view(style) == "fast" && !alone) continue;
        GTEST_FLAG_SET(death_test_style, style);
        std::string said;
        EXPECT_EXIT(
            {
                const TestFolder folder;
                std::ofstream(folder.File("save")) << "bytes";
                std::fprintf(stderr, "folder <%s>\n", folder.path().c_str());
                std::exit(0);
            },
            ::testing::ExitedWithCode(0), ::testing::Truly([&said](const std::string& err) {
                said = err;
                return true;
            }));
        std::smatch named;
        ASSERT_TRUE(std::regex_search(said, named, std::regex("folder <([^>]+)>"))) << style << ": " << said;
        EXPECT_FALSE(std::filesystem::exists(named[1].str())) << style << ": " << named[1] << " was left behind";
        EXPECT_TRUE(std::filesystem::is_directory(kept.path())) << style << ": the parent's folder went with the child";
    }
}

}  // namespace
