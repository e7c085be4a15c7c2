/*
 * Runs an in-process HTTP server whose routes let the net tests decide how far a response gets.
 * Handlers and test code share the chunk allowance, the closing flag, the held-request count and
 * the last form, all under one mutex, and one condition variable announces changes to the first
 * three. A test raises the allowance and a handler parked in WaitForChunk goes on; in the other
 * direction, /held-redirect raises a count that WaitForHeldRequest watches. Destruction sets the
 * closing flag first, so parked handlers give up before the listener is stopped.
 */
#include "LoopbackServer.h"

#include <chrono>

namespace engine::test {

namespace {

// Bounds the waits in WaitForChunk, WaitForClose and WaitForHeldRequest, so a release that never
// comes ends in a failed test instead of a hang.
constexpr auto kStallLimit = std::chrono::seconds(10);
constexpr std::size_t kShortAnnounced = 1000;
constexpr std::size_t kShortSent = 100;

}  // namespace

LoopbackServer::LoopbackServer() {
    // One request per connection, so no idle keep-alive holds up the stop.
    server.set_keep_alive_max_count(1);
    // Routes are in place before the listener starts, so no early request can miss its handler.
    AddRoutes();
    listening.Start();
}

LoopbackServer::~LoopbackServer() {
    {
        // Set under the lock so that a handler between testing its condition and going to sleep
        // cannot miss the change. Without this step before Stop, handlers in /stall or the gated
        // routes would stay parked until kStallLimit.
        std::lock_guard guard(lock);
        closing = true;
    }
    changed.notify_all();
    listening.Stop();
}

std::string LoopbackServer::Url(const std::string& path) const { return listening.Url(path); }

void LoopbackServer::AllowChunks(std::size_t count) {
    {
        std::lock_guard guard(lock);
        // A running total, not an increment: AllowChunks(1) followed by AllowChunks(4) releases
        // chunks 0 to 3, not five chunks.
        allowed = count;
    }
    changed.notify_all();
}

bool LoopbackServer::WaitForHeldRequest() {
    std::unique_lock guard(lock);
    return changed.wait_for(guard, kStallLimit, [&] { return heldRequests > 0; });
}

std::map<std::string, std::string> LoopbackServer::lastForm() const {
    std::lock_guard guard(lock);
    return form;
}

std::string LoopbackServer::Blob(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        // The i / 251 term breaks the 256-byte period that i * 31 alone would have, so lost,
        // repeated or shifted blocks show up in a comparison. Byte 1 is 31; byte 251 is (7781 + 1)
        // & 0xFF = 102.
        bytes[i] = static_cast<char>((i * 31 + i / 251) & 0xFF);
    }
    return bytes;
}

bool LoopbackServer::WaitForChunk(std::size_t index) {
    std::unique_lock guard(lock);
    changed.wait_for(guard, kStallLimit, [&] { return closing || allowed > index; });
    // Tested again because the wait also ends on closing or on the time limit. Indexes start at 0,
    // so chunk 0 needs an allowance of at least 1.
    return !closing && allowed > index;
}

void LoopbackServer::WaitForClose() {
    std::unique_lock guard(lock);
    changed.wait_for(guard, kStallLimit, [&] { return closing; });
}

void LoopbackServer::AddRoutes() {
    server.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("hello, loopback", "text/plain");
    });
    server.Get("/blob", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(Blob(200 * 1024), "application/octet-stream");
    });
    server.Get("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hello"); });
    server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content("no such song", "text/plain");
    });
    server.Get("/echo-header", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(req.get_header_value("X-Test"), "text/plain");
    });
    server.Post("/form", [this](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard guard(lock);
        // Drops the fields of the previous post, so lastForm reflects one request only. A field
        // name sent twice keeps the last value.
        form.clear();
        for (const auto& [name, value] : req.params) {
            form[name] = value;
        }
        res.set_content("ok", "text/plain");
    });
    // Announces more than it sends, then drops the connection.
    server.Get("/short", [](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(kShortAnnounced, "application/octet-stream",
                                 [](size_t, size_t, httplib::DataSink& sink) {
                                     // 100 of the 1000 announced bytes go out, then returning
                                     // false ends the response early.
                                     const std::string part(kShortSent, 'x');
                                     sink.write(part.data(), part.size());
                                     return false;
                                 });
    });
    // Sends a little, then goes silent until the server closes.
    server.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("application/octet-stream", [this](size_t, httplib::DataSink& sink) {
            sink.write("partial", 7);
            WaitForClose();
            return false;
        });
    });
    // One byte every two seconds, for as long as the client stays.
    server.Get("/drip", [this](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("application/octet-stream", [this](size_t, httplib::DataSink& sink) {
            if (!sink.write("d", 1)) {
                return false;
            }
            std::unique_lock guard(lock);
            // The wait yields true only when the server is closing, so the negation means: carry
            // on after two quiet seconds, stop at once on close.
            return !changed.wait_for(guard, std::chrono::seconds(2), [this] { return closing; });
        });
    });
    // Answers with a redirect to /hello once the test lets the first chunk go.
    server.Get("/held-redirect", [this](const httplib::Request&, httplib::Response& res) {
        {
            // The guard ends with this block because WaitForChunk locks the same mutex, which is
            // not recursive.
            std::lock_guard guard(lock);
            ++heldRequests;
        }
        changed.notify_all();
        WaitForChunk(0);
        res.set_redirect("/hello");
    });
    const auto gated = [this](size_t offset, httplib::DataSink& sink) {
        // Each call writes one full chunk, so offset stays a multiple of kGatedChunk. Offset 2000
        // is chunk 2: it waits for an allowance of 3, then sends bytes 2000 to 2999. Offset 4000
        // gives index 4 and ends the body, which the chunked route needs as it announces no
        // length.
        const std::size_t index = offset / kGatedChunk;
        if (index >= kGatedChunks) {
            sink.done();
            return true;
        }
        if (!WaitForChunk(index)) {
            return false;
        }
        const std::string body = Blob(kGatedChunk * kGatedChunks);
        return sink.write(body.data() + offset, kGatedChunk);
    };
    // The handlers hold copies of gated, since the local lambda is gone once AddRoutes returns.
    server.Get("/gated/sized", [gated](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(kGatedChunk * kGatedChunks, "application/octet-stream",
                                 [gated](size_t offset, size_t, httplib::DataSink& sink) {
                                     return gated(offset, sink);
                                 });
    });
    server.Get("/gated/chunked", [gated](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("application/octet-stream", gated);
    });
}

int ClosedPort() { return LoopbackListener::ClosedPort(); }

}  // namespace engine::test
