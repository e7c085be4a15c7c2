#pragma once
// A folder of one test's own under the system's temporary folder, removed
// with all it holds when the test ends, failed or not. Tests run in parallel
// processes, and other runs and other users share the machine: no test
// writes to a fixed name there. Header only, so that the engine layer's
// tests use it without the game.
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

class TestFolder {
public:
    explicit TestFolder(std::string_view prefix = "velora-test") {
        std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a test folder from " + pattern);
        root = pattern;
    }
    ~TestFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::filesystem::path& path() const { return root; }
    // A path for that name inside the folder.
    std::string File(std::string_view name) const { return (root / name).string(); }

private:
    std::filesystem::path root;
};
