#pragma once
// A folder of one test's own under the system's temporary folder, removed
// with all it holds when the test ends, failed or not. Tests run in parallel
// processes, and other runs and other users share the machine: no test
// writes to a fixed name there. Header only, so that the engine layer's
// tests use it without the game.
//
// A process that ends in exit() (a death test's child) never unwinds to the
// folders' destructors: what is left then is removed on the way out, by the
// process that made it.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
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
        Live()[root] = ::getpid();
    }
    ~TestFolder() {
        Remove(root);
        Live().erase(root);
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::filesystem::path& path() const { return root; }
    // A path for that name inside the folder.
    std::string File(std::string_view name) const { return (root / name).string(); }

private:
    static void Remove(const std::filesystem::path& folder) {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    // The folders not yet removed, with the process that made each: a
    // forked child inherits its parent's, which are not its to remove.
    static std::map<std::filesystem::path, pid_t>& Live() {
        static std::map<std::filesystem::path, pid_t> live;
        // Registered after the map is made, so it runs before the map is gone.
        static const int atExit = std::atexit([] {
            for (const auto& [folder, owner] : Live())
                if (owner == ::getpid()) Remove(folder);
        });
        static_cast<void>(atExit);
        return live;
    }

    std::filesystem::path root;
};
