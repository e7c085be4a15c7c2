#pragma once
// One web request: GET into memory or into a file, or POST of form fields.
// Send() starts it on a worker thread (kept for later requests once it is
// done); the main thread polls its state. Local paths and file:// addresses
// are read the same way, from the disk.
#include "platform/net/IWebTransport.h"
#include "platform/net/WebTransfer.h"
#include "platform/net/WorkerPool.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace engine {

class WebRequest {
public:
    static constexpr std::int64_t kMaxMemoryBytes = 64LL * 1024 * 1024;
    static constexpr std::int64_t kMaxFileBytes = 1024LL * 1024 * 1024;
    // Every request starts with these caps; callers set their own by kind.
    static constexpr double kDefaultTimeoutSeconds = 60.0;
    static constexpr std::int64_t kDefaultLowSpeedBytes = 256;
    static constexpr double kDefaultLowSpeedSeconds = 20.0;

    static std::unique_ptr<WebRequest> Get(std::string url);
    // Streams into filePath + ".part", renamed to filePath on complete success.
    static std::unique_ptr<WebRequest> GetToFile(std::string url, std::string filePath);
    static std::unique_ptr<WebRequest> PostForm(std::string url, WebPairs fields);

    explicit WebRequest(WebRequestSetup setup);
    // Aborts a running request and waits for its worker.
    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    // Options, before Send.
    void SetTimeout(double seconds);  // total time allowed, 0 = none (default kDefaultTimeoutSeconds)
    // Fails a transfer slower than bytesPerSecond over seconds; 0 = no floor.
    void SetLowSpeedLimit(std::int64_t bytesPerSecond, double seconds);
    void SetHeader(std::string name, std::string value);
    void SetMaxBytes(std::int64_t bytes);  // 0 = no cap
    // Trusts the certificates of this PEM file instead of the system's.
    void SetCaFile(std::string path);
    // A file request's check of a body that came without a length.
    void SetUnsizedCheck(std::function<std::string(const std::string& partPath)> check);

    void Send();
    // Stops the request and deletes its partial file; a finished request is
    // left as it is. Returns once the worker has let go.
    void Abort();

    const std::string& url() const { return setup.url; }
    const std::string& filePath() const { return setup.filePath; }
    bool isDone() const;
    // 0..1 of the announced length; for bodies of unknown length a value
    // below 1 that rises with every chunk. 1 once done with success.
    double progress() const;
    std::int64_t downloadedBytes() const;
    long responseCode() const;
    bool isNetworkError() const;
    bool isHttpError() const;  // status >= 400
    bool isAborted() const;
    bool isTimedOut() const;
    std::string error() const;
    // The body of a memory request, once done; empty for file requests.
    std::span<const std::uint8_t> data() const;
    std::string text() const;

    // Replaces the network for tests (nullptr restores it). Main thread only.
    static void SetTransport(std::shared_ptr<IWebTransport> transport);
    // Steps an installed transport; the real network needs no pumping.
    static void PumpAll();

private:
    static std::shared_ptr<IWebTransport>& Transport();
    WebResult result() const;
    void Start(const WebUrl& target);

    WebRequestSetup setup;
    std::shared_ptr<WebTransfer> transfer;
    std::shared_ptr<WorkerPool::Done> worker;
};

}  // namespace engine
