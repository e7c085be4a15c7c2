#pragma once
// An HTTP server on 127.0.0.1 (port chosen by the system) with routes that
// answer, cut short, stall or wait for the test before each chunk.
// The build passes the library's own feature switches (pkg-config), so the
// header's types match the library's.
#include "tests/support/LoopbackListener.h"

#include <httplib.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace engine::test {

class LoopbackServer {
public:
    static constexpr std::size_t kGatedChunk = 1000;
    static constexpr std::size_t kGatedChunks = 4;

    LoopbackServer();
    ~LoopbackServer();

    std::string Url(const std::string& path) const;
    // Lets the /gated routes send their first `count` chunks.
    void AllowChunks(std::size_t count);
    std::map<std::string, std::string> lastForm() const;
    // True once /held-redirect has a request waiting.
    bool WaitForHeldRequest();

    // The body of /blob and of the /gated routes.
    static std::string Blob(std::size_t size);

private:
    void AddRoutes();
    bool WaitForChunk(std::size_t index);
    void WaitForClose();

    httplib::Server server;
    LoopbackListener listening{server};
    mutable std::mutex lock;
    std::condition_variable changed;
    std::size_t allowed = 0;
    bool closing = false;
    int heldRequests = 0;
    std::map<std::string, std::string> form;
};

// A loopback port that nothing listens on.
int ClosedPort();

}  // namespace engine::test
