/*
 * Gathers the response to one request and turns it into a single settled outcome. The carrier
 * calls Open, OnResponse, then OnData for each chunk, and ends with Finish; a false from Open or
 * OnData tells it to stop. Finish lets Judge pick the result from the abort flag, the failures,
 * the length and the status, then SettleFile makes a file body durable or removes it. The outcome
 * is stored under stateMutex before the finished flag is raised, so an owner that sees isDone also
 * sees the complete body. Progress, byte count and status are atomics that can be polled
 * meanwhile.
 */
#include "platform/net/WebTransfer.h"

#include "platform/engine/Log.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <unistd.h>

namespace engine {

namespace {

constexpr std::string_view kTag = "WebRequest";
// Scale of the made-up progress curve for bodies of unknown length: half way
// at this many bytes, and every further byte still moves it.
constexpr double kUnknownLengthScale = 1024.0 * 1024.0;

std::string SystemError() { return std::strerror(errno); }

// Takes the error_code overload because the destructor calls this, and an exception there would
// end the program.
void RemoveQuietly(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

bool IsSuccessStatus(long code) { return code >= 200 && code < 300; }

}  // namespace

std::string TooLargeMessage(std::int64_t maxBytes) {
    // For example, a cap of 1572864 reads "1572864 bytes (1.5 MiB)".
    return fmt::format("Response larger than the {} bytes ({:.1f} MiB) allowed", maxBytes,
                       static_cast<double>(maxBytes) / (1024.0 * 1024.0));
}

std::string DeadlineMessage(double seconds) {
    return fmt::format("Request timeout: not done within the {:g} s allowed", seconds);
}

std::string TooSlowMessage(std::int64_t bytesPerSecond, double seconds) {
    return fmt::format("Request timeout: slower than {} bytes/s for {:g} s", bytesPerSecond, seconds);
}

WebTransfer::WebTransfer(WebRequestSetup setup) : requestSetup(std::move(setup)) {}

WebTransfer::~WebTransfer() {
    // A transfer dropped before it settled must not leave its partial file.
    if (partFile) {
        // Closed before its name is removed. SettleFile empties partFile, so a settled transfer
        // skips this branch.
        partFile.reset();
        RemoveQuietly(partPath());
    }
}

bool WebTransfer::Open() {
    if (requestSetup.filePath.empty()) {
        return true;
    }
    // Made afresh: a left-over part, or a link planted in its place, is
    // taken away (the name only), never written through. Owner-only, as
    // every file the game keeps in its data folder.
    ::unlink(partPath().c_str());
    // O_EXCL makes the open fail if the name has reappeared since the unlink, and O_CLOEXEC keeps
    // the descriptor out of programs started later.
    const int fd = ::open(partPath().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        // On success the stream owns the descriptor; on failure it is still ours and has to be
        // closed by hand.
        partFile.reset(::fdopen(fd, "wb"));
        if (!partFile) ::close(fd);
    }
    if (!partFile) {
        Finish("Cannot write " + partPath() + ": " + SystemError());
        return false;
    }
    return true;
}

void WebTransfer::OnResponse(long code, std::int64_t contentLength) {
    // The status is atomic because the owner polls it, while the announced length stays on the
    // carrier's side.
    status.store(code, std::memory_order_relaxed);
    announced = contentLength;
}

bool WebTransfer::Fail(std::string message) {
    sinkFailure = std::move(message);
    return false;
}

bool WebTransfer::OnData(const void* bytes, std::size_t size) {
    if (abortRequested()) {
        // No failure text is needed here, as Judge looks at the abort flag before anything else.
        return false;
    }
    // Worked out before any byte is stored, so a chunk that crosses the cap is refused whole: with
    // a cap of 1000 and 900 received, a chunk of 200 fails and the count stays at 900. A body of
    // exactly 1000 passes.
    const std::int64_t total = received.load(std::memory_order_relaxed) + static_cast<std::int64_t>(size);
    if (requestSetup.maxBytes > 0 && total > requestSetup.maxBytes) {
        return Fail(TooLargeMessage(requestSetup.maxBytes));
    }
    if (partFile) {
        if (std::fwrite(bytes, 1, size, partFile.get()) != size) {
            return Fail("Cannot write " + partPath() + ": " + SystemError());
        }
    } else {
        const auto* first = static_cast<const std::uint8_t*>(bytes);
        bodyBytes.insert(bodyBytes.end(), first, first + size);
    }
    // A plain load and store is enough, since one carrier thread at a time writes the count.
    received.store(total, std::memory_order_relaxed);
    const double done = static_cast<double>(total);
    // An announced length of 0 also takes the curve, which avoids dividing by zero. Without a
    // length, 1 MiB gives 0.5 and 3 MiB gives 0.75.
    fraction.store(announced > 0 ? std::min(1.0, done / static_cast<double>(announced))
                                 : done / (done + kUnknownLengthScale),
                   std::memory_order_relaxed);
    return true;
}

WebResult WebTransfer::Judge(const std::string& failure, std::string& message) const {
    // The order of the checks matters: an abort also makes the carrier stop early, and must not be
    // reported as a network failure.
    if (abortRequested()) {
        message = "Request aborted";
        return WebResult::Aborted;
    }
    if (!sinkFailure.empty() || !failure.empty()) {
        // When OnData refused a chunk, its own reason wins over whatever the carrier reports about
        // being stopped.
        message = sinkFailure.empty() ? failure : sinkFailure;
        return WebResult::NetworkError;
    }
    const std::int64_t got = received.load(std::memory_order_relaxed);
    // Checked before the status, so a 404 whose body was cut short counts as a network error. A
    // negative length skips the check.
    if (announced >= 0 && got != announced) {
        message = fmt::format("Body ended after {} of {} bytes", got, announced);
        return WebResult::NetworkError;
    }
    const long code = status.load(std::memory_order_relaxed);
    if (code >= 400) {
        message = fmt::format("HTTP error {}", code);
        return WebResult::HttpError;
    }
    // A 304, say, must not replace the target file with its body, though it succeeds for a memory
    // body. Code 0 is let through for local files.
    if (partFile && code != 0 && !IsSuccessStatus(code)) {
        message = fmt::format("Unexpected HTTP status {}", code);
        return WebResult::NetworkError;
    }
    return WebResult::Success;
}

WebResult WebTransfer::SettleFile(WebResult result, std::string& message) {
    if (!partFile) {
        return result;
    }
    // Flushed to the disk before the rename, so that the final name never
    // points at a body that a power cut could still truncate.
    const bool keep = result == WebResult::Success;
    // A body that will be thrown away is not flushed.
    const bool flushed = !keep || (std::fflush(partFile.get()) == 0 && ::fsync(::fileno(partFile.get())) == 0);
    // Released so that the deleter cannot close it a second time. The close result counts too,
    // because buffered data may fail to be written as late as here.
    const bool closed = std::fclose(partFile.release()) == 0;
    if (keep && !(flushed && closed)) {
        message = "Cannot write " + partPath() + ": " + SystemError();
        result = WebResult::NetworkError;
    }
    // Without a length a closed connection reads like a whole body.
    if (result == WebResult::Success && announced < 0 && requestSetup.checkUnsized) {
        // Runs on the closed file, so the check reads everything that was written.
        if (std::string why = requestSetup.checkUnsized(partPath()); !why.empty()) {
            message = "Body of unknown length refused: " + why;
            result = WebResult::NetworkError;
        }
    }
    if (result == WebResult::Success) {
        std::error_code renameError;
        std::filesystem::rename(partPath(), requestSetup.filePath, renameError);
        if (!renameError) {
            // The part now bears its final name, so there is nothing to remove; every other
            // outcome falls through to the removal below.
            return result;
        }
        message = "Cannot rename " + partPath() + ": " + renameError.message();
        result = WebResult::NetworkError;
    }
    RemoveQuietly(partPath());
    return result;
}

void WebTransfer::Finish(std::string failure, bool timedOut) {
    // The file work runs outside the lock so that polling never waits on a flush.
    if (settling.exchange(true, std::memory_order_acq_rel)) {
        return;
    }
    std::string message;
    // Judge runs first and fills the message, which SettleFile replaces if the file work then
    // fails.
    const WebResult result = SettleFile(Judge(failure, message), message);
    if (result == WebResult::Success) {
        fraction.store(1.0, std::memory_order_relaxed);
    } else if (result != WebResult::Aborted) {
        Log::WarningF(kTag, "{} {} failed: {}", requestSetup.method, requestSetup.url, message);
    }
    std::lock_guard lock(stateMutex);
    outcome = result;
    // An abort that coincides with a timeout is reported as an abort alone.
    outcomeTimedOut = timedOut && result == WebResult::NetworkError;
    errorText = result == WebResult::Success ? std::string() : std::move(message);
    // Pairs with the acquire load in isDone, which makes the body bytes visible to the owner
    // without a lock.
    finished.store(true, std::memory_order_release);
}

void WebTransfer::SetWake(std::function<void()> wake) {
    std::lock_guard lock(wakeMutex);
    wakeCarrier = std::move(wake);
}

void WebTransfer::RequestAbort() {
    // Set before the wake, so that a carrier roused by it finds the flag. If no wake is installed
    // yet, the carrier learns of the abort from abortRequested.
    abortFlag.store(true, std::memory_order_release);
    std::lock_guard lock(wakeMutex);
    if (wakeCarrier) {
        // Called with wakeMutex held, so a wake being replaced cannot still be running once
        // SetWake returns. The callback must not call SetWake or RequestAbort itself, or it would
        // deadlock.
        wakeCarrier();
    }
}

WebResult WebTransfer::result() const {
    std::lock_guard lock(stateMutex);
    return outcome;
}

bool WebTransfer::isTimedOut() const {
    std::lock_guard lock(stateMutex);
    return outcomeTimedOut;
}

std::string WebTransfer::error() const {
    std::lock_guard lock(stateMutex);
    return errorText;
}

std::span<const std::uint8_t> WebTransfer::body() const {
    // Until then the carrier may still grow the vector and move its storage. The span returned
    // later points into this object and must not outlive it.
    if (!isDone()) {
        return {};
    }
    return bodyBytes;
}

}  // namespace engine
