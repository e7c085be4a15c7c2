#pragma once
// Scripted answers for requests, matched by URL prefix (the longest prefix
// wins). Install with WebRequest::SetTransport; each WebRequest::PumpAll()
// delivers one chunk of every running answer. http(s) addresses without a
// route fail as network errors, so a test never reaches the real network;
// local paths without a route are read from the disk as usual. Total
// time-outs are not simulated.
#include "platform/net/IWebTransport.h"

#include <optional>
#include <string>
#include <vector>

namespace engine {

class FakeWeb : public IWebTransport {
public:
    struct Reply {
        long status = 200;
        std::vector<std::string> chunks;   // one per pump
        std::string networkError;          // after the chunks, fail with this
        bool stall = false;                // after the chunks, never finish
        // Announced length: none → the chunks' total, -1 → not announced.
        std::optional<std::int64_t> contentLength;
    };

    static Reply Body(std::string text, long status = 200);
    static Reply Failure(std::string networkError);

    void Route(std::string urlPrefix, Reply reply);
    // Every request started through the fake, in order.
    const std::vector<WebRequestSetup>& sent() const { return sentSetups; }
    std::size_t runningCount() const { return running.size(); }

    bool Start(const std::shared_ptr<WebTransfer>& transfer, const WebUrl& target) override;
    void Pump() override;

private:
    struct RouteEntry {
        std::string prefix;
        Reply reply;
    };
    struct Running {
        std::shared_ptr<WebTransfer> transfer;
        Reply reply;
        std::size_t next = 0;
        bool answered = false;
    };

    const Reply* Find(const std::string& url) const;
    static bool Step(Running& run);

    std::vector<RouteEntry> routes;
    std::vector<Running> running;
    std::vector<WebRequestSetup> sentSetups;
};

}  // namespace engine
