/*
 * Checks where the resources folder is looked for, using a temporary folder tree in place of an
 * installed program. The fixture clears the environment variable that overrides the search and
 * puts it back afterwards, so the result does not depend on the machine.
 */
#include "platform/engine/Paths.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

class PathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(root / "bin");
        const char* old = std::getenv(engine::Paths::ResourcesVariable);
        // Copied, because the pointer from getenv need not stay valid once the variable is unset.
        if (old) saved = old;
        unsetenv(engine::Paths::ResourcesVariable);
    }
    void TearDown() override {
        if (saved.empty()) unsetenv(engine::Paths::ResourcesVariable);
        else setenv(engine::Paths::ResourcesVariable, saved.c_str(), 1);
        engine::Paths::Reset();
    }
    std::string Bin() const { return (root / "bin").string(); }

    // Declared before root, which refers to its path: members are initialized in the order they
    // are declared.
    const TestFolder folder{"paths"};
    const fs::path& root = folder.path();
    std::string saved;
};

// Each step adds a place that ranks above those before it, so every answer also shows that the
// lower ones lose.
TEST_F(PathsTest, ResourcesAreFoundFromTheVariableThenBesideTheProgramThenInstalled) {
    // Nothing there yet: the place beside the program, never the working folder.
    EXPECT_EQ(engine::Paths::FindResources(Bin()), (root / "bin" / "resources").string());
    fs::create_directories(root / "share" / "velora" / "resources");
    EXPECT_EQ(engine::Paths::FindResources(Bin()), (root / "share" / "velora" / "resources").string());
    fs::create_directories(root / "bin" / "resources");
    EXPECT_EQ(engine::Paths::FindResources(Bin()), (root / "bin" / "resources").string());
    setenv(engine::Paths::ResourcesVariable, "/somewhere/else", 1);
    EXPECT_EQ(engine::Paths::FindResources(Bin()), "/somewhere/else");
}

TEST_F(PathsTest, TheDefaultFolderIsFoundNextToTheRunningProgram) {
    engine::Paths::Reset();
    const fs::path expected = fs::path(engine::Paths::programFolder()) / "resources";
    EXPECT_EQ(engine::Paths::resourcesPath(), expected.string());
    EXPECT_TRUE(fs::path(engine::Paths::resourcesPath()).is_absolute());
    // A path set by hand replaces the one found; TearDown resets it for the next test.
    engine::Paths::SetResourcesPath("/chosen");
    EXPECT_EQ(engine::Paths::resourcesPath(), "/chosen");
}

}  // namespace
