/*
 * Gives the net tests a polling wait, a temporary folder that lives as long as its object, and
 * small file helpers. Linking it in also permits plain http to loopback for the whole process,
 * which the tests' server addresses depend on.
 */
#include "NetTestSupport.h"

#include "platform/net/WebUrl.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace engine::test {

namespace {

// The net tests serve their fixtures from 127.0.0.1, as a developer build may.
const bool loopbackHttp = [] {
    // Runs during static initialization, before main starts any test.
    WebUrl::AllowLoopbackHttp(true);
    return true;
}();

}  // namespace

bool WaitUntil(const std::function<bool()>& ready, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // limit of zero.
    while (!ready()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool WaitDone(const WebRequest& request) {
    return WaitUntil([&] { return request.isDone(); });
}

ScratchFolder::ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "net-test-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable, null-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const char* made = ::mkdtemp(buffer.data());
    if (!made) {
        throw std::runtime_error("cannot make a scratch folder");
    }
    root = made;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(root, ignored);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

}  // namespace engine::test
