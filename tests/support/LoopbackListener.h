#pragma once
// Runs a test's httplib server on 127.0.0.1, on a port the system picks, on
// a thread of its own until Stop. Header only, so that the engine layer's
// tests use it without the game. A server whose handlers wait on the test
// wakes them before Stop, or the stop waits for them.
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

class LoopbackListener {
public:
    explicit LoopbackListener(httplib::Server& server) : server_(server) {}
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;
    ~LoopbackListener() { Stop(); }

    // After the routes are added: they are not to change while it listens.
    void Start() {
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // A stop that comes before the accept loop runs would be lost.
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void Stop() {
        if (!thread_.joinable()) return;
        server_.stop();
        thread_.join();
    }

    int port() const { return port_; }
    // A loopback port that nothing listens on (just freed), for refused connections.
    static int ClosedPort() {
        const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        ::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        ::getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length);
        ::close(sock);
        return ntohs(address.sin_port);
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    httplib::Server& server_;
    int port_ = -1;
    std::thread thread_;
};
