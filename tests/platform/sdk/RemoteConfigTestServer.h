#pragma once
// A remote configuration server on 127.0.0.1 for tests: "/config" answers
// the document set last (and counts its requests), "/error" answers 500,
// "/stall" answers nothing until the server closes.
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
};
