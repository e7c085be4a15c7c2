#pragma once
// A remote configuration server on 127.0.0.1 for tests: "/config" answers
// the document set last (and counts its requests), "/error" answers 500,
// "/stall" answers nothing until the server closes, "/drip" sends a blank
// every 100 ms for up to 20 s and notes when the client went away.
#include "tests/support/LoopbackListener.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

class RemoteConfigTestServer {
public:
    RemoteConfigTestServer() {
        server.set_keep_alive_max_count(1);
        server.Get("/config", [this](const httplib::Request&, httplib::Response& response) {
            ++hits;
            std::lock_guard guard(lock);
            response.set_content(document, "application/json");
        });
        server.Get("/error", [](const httplib::Request&, httplib::Response& response) { response.status = 500; });
        server.Get("/stall", [this](const httplib::Request&, httplib::Response& response) {
            std::unique_lock guard(lock);
            changed.wait_for(guard, std::chrono::seconds(10), [this] { return closing; });
            response.set_content("{}", "application/json");
        });
        server.Get("/drip", [this](const httplib::Request&, httplib::Response& response) {
            response.set_chunked_content_provider(
                "application/json",
                [this](std::size_t, httplib::DataSink& sink) {
                    std::unique_lock guard(lock);
                    if (dripped >= 200 || changed.wait_for(guard, std::chrono::milliseconds(100), [this] { return closing; })) {
                        sink.done();
                        return true;
                    }
                    ++dripped;
                    return sink.write(" ", 1);
                },
                [this](bool success) {
                    std::lock_guard guard(lock);
                    dripLeft = !success;
                    changed.notify_all();
                });
        });
        listening.Start();
    }
    ~RemoteConfigTestServer() {
        {
            std::lock_guard guard(lock);
            closing = true;
        }
        changed.notify_all();
        listening.Stop();
    }

    std::string Url(const std::string& path) const { return listening.Url(path); }
    void SetDocument(std::string text) {
        std::lock_guard guard(lock);
        document = std::move(text);
    }
    int requests() const { return hits.load(); }
    // True once the client of "/drip" has closed its connection, waiting at most `limit`.
    bool WaitDripLeft(std::chrono::milliseconds limit) {
        std::unique_lock guard(lock);
        return changed.wait_for(guard, limit, [this] { return dripLeft; });
    }
    int dripBytes() {
        std::lock_guard guard(lock);
        return dripped;
    }

    // An address on a loopback port nothing listens on.
    static std::string RefusingUrl() {
        return "http://127.0.0.1:" + std::to_string(LoopbackListener::ClosedPort()) + "/config";
    }

private:
    httplib::Server server;
    LoopbackListener listening{server};
    std::mutex lock;
    std::condition_variable changed;
    bool closing = false;
    std::string document = "{}";
    std::atomic<int> hits{0};
    int dripped = 0;
    bool dripLeft = false;
};
