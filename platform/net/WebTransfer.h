#pragma once
// The state one request shares between its owner (the main thread, polling)
// and its carrier (a worker thread or a fake transport). The carrier feeds the
// response in; the body lands in memory or in `filePath + ".part"`, which is
// renamed to `filePath` only when the whole body arrived with a 2xx status.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace engine {

enum class WebResult { InProgress, Success, NetworkError, HttpError, Aborted };

using WebPairs = std::vector<std::pair<std::string, std::string>>;

// What to fetch; fixed once the request is sent.
struct WebRequestSetup {
    std::string method = "GET";
    std::string url;
    std::string filePath;  // empty: the body stays in memory
    WebPairs fields;       // form fields of a POST
    WebPairs headers;
    double timeoutSeconds = 0.0;  // total time allowed, 0 = none
    // A transfer slower than lowSpeedBytes per second over lowSpeedSeconds
    // fails; 0 = no floor. A drip of bytes would otherwise hold it for good.
    std::int64_t lowSpeedBytes = 0;
    double lowSpeedSeconds = 0.0;
    std::int64_t maxBytes = 0;    // larger bodies fail, 0 = no cap
    // Certificates trusted instead of the system's (a private server's); empty: the system's.
    std::string caFile;
    // For a file body the server sent without a length (closing the
    // connection may have cut it short): run on the finished ".part" before
    // the rename; a non-empty answer says why it is refused.
    std::function<std::string(const std::string& partPath)> checkUnsized;
};

// The failure text of a body past its cap; it names the cap.
std::string TooLargeMessage(std::int64_t maxBytes);
// The failure texts of the two time caps; each names its cap.
std::string DeadlineMessage(double seconds);
std::string TooSlowMessage(std::int64_t bytesPerSecond, double seconds);

class WebTransfer {
public:
    explicit WebTransfer(WebRequestSetup setup);
    ~WebTransfer();
    WebTransfer(const WebTransfer&) = delete;
    WebTransfer& operator=(const WebTransfer&) = delete;

    const WebRequestSetup& setup() const { return requestSetup; }
    std::string partPath() const { return requestSetup.filePath + ".part"; }

    // --- carrier side (one thread at a time) ---
    // Prepares the body's destination; on failure finishes the transfer.
    bool Open();
    // Status 0 means no HTTP status (local files); length -1 means unknown.
    void OnResponse(long status, std::int64_t contentLength);
    // False when the carrier must stop: aborted, over the cap or unwritable.
    bool OnData(const void* bytes, std::size_t size);
    // Settles the outcome once; later calls are ignored. An empty failure
    // means the carrier saw the body end normally.
    void Finish(std::string failure = {}, bool timedOut = false);
    bool abortRequested() const { return abortFlag.load(std::memory_order_acquire); }
    // Lets RequestAbort interrupt a carrier that is waiting on the network.
    void SetWake(std::function<void()> wake);

    // --- owner side ---
    void RequestAbort();
    bool isDone() const { return finished.load(std::memory_order_acquire); }
    double progress() const { return fraction.load(std::memory_order_relaxed); }
    std::int64_t downloadedBytes() const { return received.load(std::memory_order_relaxed); }
    long responseCode() const { return status.load(std::memory_order_relaxed); }
    WebResult result() const;
    bool isTimedOut() const;
    std::string error() const;
    // The memory body; empty until the transfer is done.
    std::span<const std::uint8_t> body() const;

private:
    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    WebResult Judge(const std::string& failure, std::string& message) const;
    WebResult SettleFile(WebResult outcome, std::string& message);
    bool Fail(std::string message);

    const WebRequestSetup requestSetup;
    std::unique_ptr<std::FILE, FileCloser> partFile;
    std::vector<std::uint8_t> bodyBytes;
    std::string sinkFailure;  // why OnData refused, carrier side only
    std::int64_t announced = -1;

    std::atomic<bool> abortFlag{false};
    std::atomic<bool> settling{false};  // Finish has begun
    std::atomic<bool> finished{false};
    std::atomic<double> fraction{0.0};
    std::atomic<std::int64_t> received{0};
    std::atomic<long> status{0};

    mutable std::mutex stateMutex;  // guards the outcome below
    WebResult outcome = WebResult::InProgress;
    bool outcomeTimedOut = false;
    std::string errorText;

    std::mutex wakeMutex;
    std::function<void()> wakeCarrier;
};

}  // namespace engine
