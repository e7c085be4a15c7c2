/*
 * Collects the options of one request, starts it and reports its state. Send creates the
 * WebTransfer and offers it to an installed transport first; otherwise a pool worker carries it
 * through CurlFetch or LocalFetch. The transfer is shared between the request and whoever carries
 * it, and the getters read from it. Its presence also marks the request as sent: setters check it
 * and change nothing from then on.
 */
#include "platform/net/WebRequest.h"
#include "platform/engine/BackgroundWork.h"

#include "platform/engine/Log.h"
#include "platform/net/CurlFetch.h"
#include "platform/net/LocalFetch.h"

#include <utility>
#include <memory>
#include <algorithm>
#include <system_error>

namespace engine {

namespace {

constexpr std::string_view kTag = "WebRequest";

// Both characters count, since either one alone could be taken for the end of a header line.
bool HasLineBreak(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

}  // namespace

namespace {

// Shared by the factories so that each starts with the same time and speed limits; only the size
// cap differs between memory and file requests.
WebRequestSetup MakeSetup(std::string method, std::string url, std::int64_t maxBytes) {
    WebRequestSetup setup;
    setup.method = std::move(method);
    setup.url = std::move(url);
    setup.maxBytes = maxBytes;
    setup.timeoutSeconds = WebRequest::kDefaultTimeoutSeconds;
    setup.lowSpeedBytes = WebRequest::kDefaultLowSpeedBytes;
    setup.lowSpeedSeconds = WebRequest::kDefaultLowSpeedSeconds;
    return setup;
}

}  // namespace

std::unique_ptr<WebRequest> WebRequest::Get(std::string url) {
    return std::make_unique<WebRequest>(MakeSetup("GET", std::move(url), kMaxMemoryBytes));
}

std::unique_ptr<WebRequest> WebRequest::GetToFile(std::string url, std::string filePath) {
    WebRequestSetup setup = MakeSetup("GET", std::move(url), kMaxFileBytes);
    setup.filePath = std::move(filePath);
    return std::make_unique<WebRequest>(std::move(setup));
}

std::unique_ptr<WebRequest> WebRequest::PostForm(std::string url, WebPairs fields) {
    WebRequestSetup setup = MakeSetup("POST", std::move(url), kMaxMemoryBytes);
    setup.fields = std::move(fields);
    return std::make_unique<WebRequest>(std::move(setup));
}

WebRequest::WebRequest(WebRequestSetup requestSetup) : setup(std::move(requestSetup)) {}

// Goes through Abort so that the worker has finished before the request is gone.
WebRequest::~WebRequest() { Abort(); }

void WebRequest::SetTimeout(double seconds) {
    if (transfer) {
        Log::Warning(kTag, "SetTimeout after Send is ignored");
        return;
    }
    // A negative time becomes 0, which means no limit.
    setup.timeoutSeconds = std::max(0.0, seconds);
}

void WebRequest::SetLowSpeedLimit(std::int64_t bytesPerSecond, double seconds) {
    if (transfer) {
        Log::Warning(kTag, "SetLowSpeedLimit after Send is ignored");
        return;
    }
    // The floor needs both a rate and a period, so if either is zero or negative both are cleared:
    // (256, 0) is stored as (0, 0).
    const bool off = bytesPerSecond <= 0 || seconds <= 0.0;
    setup.lowSpeedBytes = off ? 0 : bytesPerSecond;
    setup.lowSpeedSeconds = off ? 0.0 : seconds;
}

void WebRequest::SetHeader(std::string name, std::string value) {
    // A line break would let a value smuggle in headers of its own.
    if (transfer || name.empty() || HasLineBreak(name) || HasLineBreak(value)) {
        Log::WarningF(kTag, "Header \"{}\" ignored", name);
        return;
    }
    // Appended without looking for an earlier header of the same name, so setting one twice leaves
    // two entries.
    setup.headers.emplace_back(std::move(name), std::move(value));
}

void WebRequest::SetCaFile(std::string path) {
    if (transfer) {
        Log::Warning(kTag, "SetCaFile after Send is ignored");
        return;
    }
    setup.caFile = std::move(path);
}

void WebRequest::SetMaxBytes(std::int64_t bytes) {
    if (transfer) {
        Log::Warning(kTag, "SetMaxBytes after Send is ignored");
        return;
    }
    // A negative cap becomes 0 and so lifts the cap rather than refusing all data.
    setup.maxBytes = std::max<std::int64_t>(0, bytes);
}

void WebRequest::SetUnsizedCheck(std::function<std::string(const std::string&)> check) {
    if (transfer) {
        Log::Warning(kTag, "SetUnsizedCheck after Send is ignored");
        return;
    }
    setup.checkUnsized = std::move(check);
}

void WebRequest::Send() {
    // A request is good for one Send. This also holds after an Abort, which creates the transfer
    // if there was none.
    if (transfer) {
        Log::WarningF(kTag, "{} was sent already", setup.url);
        return;
    }
    transfer = std::make_shared<WebTransfer>(setup);
    const WebUrl target = WebUrl::Parse(setup.url);
    // Asked before the scheme is judged, so a transport can answer addresses that would otherwise
    // end as unsupported.
    if (const auto& fake = Transport(); fake && fake->Start(transfer, target)) {
        return;
    }
    if (target.scheme == WebScheme::Unsupported) {
        transfer->Finish(target.problem);
        return;
    }
    Start(target);
}

void WebRequest::Start(const WebUrl& target) {
    try {
        // The job captures the transfer and the target by value and never touches the request
        // itself. The busy scope lives as long as the job's closure does.
        worker = WorkerPool::Run([job = transfer, target, busy = std::make_shared<BackgroundWork::Scope>()] {
            // The transfer is opened on the worker, and nothing is fetched if that fails.
            if (!job->Open()) {
                return;
            }
            if (target.scheme == WebScheme::Http) {
                CurlFetch::Run(*job);
            } else {
                LocalFetch::Run(*job, target.localPath);
            }
        });
    } catch (const std::system_error& e) {
        // No worker exists in this case, so the transfer is settled here; otherwise isDone would
        // stay false for a caller that polls it.
        transfer->Finish(std::string("Cannot start a worker: ") + e.what());
    }
}

// Safe to repeat and valid before Send: it makes sure there is a transfer, asks it to stop, waits
// for the worker, then settles it.
void WebRequest::Abort() {
    if (!transfer) {
        transfer = std::make_shared<WebTransfer>(setup);
    }
    if (!transfer->isDone()) {
        transfer->RequestAbort();
    }
    if (worker) {
        // The wait comes after the abort request; in the other order it would last until the
        // transfer ended by itself.
        worker->Wait();
        worker.reset();
    }
    // Without a worker (never sent, or carried by a fake) the request settles here.
    transfer->Finish();
}

// Before Send there is no transfer, so the request reads as not done, with zero progress and no
// error.
bool WebRequest::isDone() const { return transfer && transfer->isDone(); }
double WebRequest::progress() const { return transfer ? transfer->progress() : 0.0; }
std::int64_t WebRequest::downloadedBytes() const { return transfer ? transfer->downloadedBytes() : 0; }
long WebRequest::responseCode() const { return transfer ? transfer->responseCode() : 0; }
WebResult WebRequest::result() const { return transfer ? transfer->result() : WebResult::InProgress; }
bool WebRequest::isNetworkError() const { return result() == WebResult::NetworkError; }
bool WebRequest::isHttpError() const { return result() == WebResult::HttpError; }
bool WebRequest::isAborted() const { return result() == WebResult::Aborted; }
bool WebRequest::isTimedOut() const { return transfer && transfer->isTimedOut(); }
std::string WebRequest::error() const { return transfer ? transfer->error() : std::string(); }

// A view that owns nothing: it must not be used after the request is destroyed. text() returns a
// copy that can be kept.
std::span<const std::uint8_t> WebRequest::data() const {
    return transfer ? transfer->body() : std::span<const std::uint8_t>();
}

std::string WebRequest::text() const {
    const auto bytes = data();
    return std::string(bytes.begin(), bytes.end());
}

std::shared_ptr<IWebTransport>& WebRequest::Transport() {
    static std::shared_ptr<IWebTransport> installed;
    return installed;
}

void WebRequest::SetTransport(std::shared_ptr<IWebTransport> transport) { Transport() = std::move(transport); }

// Steps only the transport installed now. Requests still running on one that was replaced get no
// further steps from here.
void WebRequest::PumpAll() {
    if (const auto& fake = Transport()) {
        fake->Pump();
    }
}

}  // namespace engine
