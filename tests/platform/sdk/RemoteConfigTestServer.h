#pragma once
// A remote configuration server on 127.0.0.1 for tests: "/config" answers
// the document set last (and counts its requests), "/error" answers 500,
// "/stall" answers nothing until the server closes.
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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
        port = server.bind_to_any_port("127.0.0.1");
        listener = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~RemoteConfigTestServer() {
        {
            std::lock_guard guard(lock);
            closing = true;
        }
        changed.notify_all();
        server.stop();
        listener.join();
    }

    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
    void SetDocument(std::string text) {
        std::lock_guard guard(lock);
        document = std::move(text);
    }
    int requests() const { return hits.load(); }

    // An address on a loopback port nothing listens on.
    static std::string RefusingUrl() {
        const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        ::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        ::getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length);
        ::close(sock);
        return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/config";
    }

private:
    httplib::Server server;
    int port = -1;
    std::thread listener;
    std::mutex lock;
    std::condition_variable changed;
    bool closing = false;
    std::string document = "{}";
    std::atomic<int> hits{0};
};
