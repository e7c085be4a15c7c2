/*
 * Carries out one web request through libcurl, blocking the caller until it ends, and reports to
 * the WebTransfer. Run sets up an easy handle and steps it through a multi handle, whose wait
 * another thread can interrupt. During those steps libcurl calls CheckHop before each request and
 * OnBody for the data; both share a BodyTarget with Run. Settle then turns the outcome into a
 * single Finish.
 */
#include "platform/net/CurlFetch.h"

#include "platform/net/CurlLibrary.h"
#include "platform/net/WebUrl.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

namespace engine {

namespace {

// How long one wait on the sockets may last before the abort flag is checked
// again; aborts also wake the wait at once.
constexpr int kPollMilliseconds = 200;
constexpr long kMaxRedirects = 10;

// The closers carry their cleanup function because libcurl is reached through a table loaded at
// run time, not linked by name.
struct EasyCloser {
    decltype(&::curl_easy_cleanup) cleanup;
    void operator()(CURL* easy) const { cleanup(easy); }
};
struct MultiCloser {
    decltype(&::curl_multi_cleanup) cleanup;
    void operator()(CURLM* multi) const { cleanup(multi); }
};
struct ListCloser {
    decltype(&::curl_slist_free_all) freeAll;
    void operator()(curl_slist* list) const { freeAll(list); }
};
using Easy = std::unique_ptr<CURL, EasyCloser>;
using Multi = std::unique_ptr<CURLM, MultiCloser>;
using HeaderList = std::unique_ptr<curl_slist, ListCloser>;

// Handed to libcurl by address, so it must stay in place until the transfer is over.
struct BodyTarget {
    const CurlApi& curl;
    WebTransfer& transfer;
    CURL* easy;
    bool answered = false;
    std::string refusedHop;  // why a redirect was not followed
};

void ReportResponse(const CurlApi& curl, WebTransfer& transfer, CURL* easy) {
    long code = 0;
    // Stays -1 when the server names no length.
    curl_off_t length = -1;
    curl.easyGetinfo(easy, CURLINFO_RESPONSE_CODE, &code);
    curl.easyGetinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    transfer.OnResponse(code, static_cast<std::int64_t>(length));
}

size_t OnBody(char* bytes, size_t size, size_t count, void* user) {
    auto& target = *static_cast<BodyTarget*>(user);
    // libcurl doesn't pass on the bodies of redirects it follows, so the first bytes here belong
    // to the final answer and its code is the one to report.
    if (!target.answered) {
        ReportResponse(target.curl, target.transfer, target.easy);
        target.answered = true;
    }
    const size_t total = size * count;
    // Any count other than the one given makes libcurl stop with a write error, which is how the
    // transfer refuses more data.
    return target.transfer.OnData(bytes, total) ? total : 0;
}

// Runs before every request, the first and each redirect: a hop to an
// address the game would refuse (plain http) is never sent.
int CheckHop(void* user, char*, char*, int, int) {
    auto& target = *static_cast<BodyTarget*>(user);
    char* url = nullptr;
    target.curl.easyGetinfo(target.easy, CURLINFO_EFFECTIVE_URL, &url);
    const WebUrl hop = WebUrl::Parse(url ? url : "");
    if (hop.scheme == WebScheme::Http) {
        return CURL_PREREQFUNC_OK;
    }
    // libcurl only learns that a callback aborted, so the reason is kept here for Settle.
    target.refusedHop = "Redirect refused: " + hop.problem;
    return CURL_PREREQFUNC_ABORT;
}

// Escapes names and values, so that a separator inside them can't split a field: name "a b" with
// value "c&d" becomes a%20b=c%26d.
std::string FormBody(const CurlApi& curl, CURL* easy, const WebPairs& fields) {
    std::string body;
    for (const auto& [name, value] : fields) {
        char* key = curl.easyEscape(easy, name.c_str(), static_cast<int>(name.size()));
        char* val = curl.easyEscape(easy, value.c_str(), static_cast<int>(value.size()));
        if (!body.empty()) {
            body += '&';
        }
        body += std::string(key ? key : "") + "=" + (val ? val : "");
        curl.free(key);
        curl.free(val);
    }
    return body;
}

HeaderList Headers(const CurlApi& curl, const WebPairs& headers) {
    curl_slist* list = nullptr;
    for (const auto& [name, value] : headers) {
        // slistAppend copies the text, so a temporary will do. The easy handle does not copy the
        // list, which is why Run keeps it until the transfer has ended.
        list = curl.slistAppend(list, (name + ": " + value).c_str());
    }
    return HeaderList(list, ListCloser{curl.slistFreeAll});
}

void Configure(CURL* easy, const WebRequestSetup& setup, BodyTarget& target, curl_slist* headers,
               char* errorText) {
    const auto setopt = target.curl.easySetopt;
    setopt(easy, CURLOPT_URL, setup.url.c_str());
    // Keeps libcurl from using signals for its timeouts, which would be unsound in a program with
    // several threads.
    setopt(easy, CURLOPT_NOSIGNAL, 1L);
    setopt(easy, CURLOPT_ERRORBUFFER, errorText);
    // Plain http passes this filter only while loopback http is allowed, and CheckHop still judges
    // each address after that.
    const char* protocols = WebUrl::loopbackHttpAllowed() ? "http,https" : "https";
    setopt(easy, CURLOPT_PROTOCOLS_STR, protocols);
    setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
    setopt(easy, CURLOPT_PREREQFUNCTION, CheckHop);
    setopt(easy, CURLOPT_PREREQDATA, &target);
    setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // Without a file, libcurl's default certificates stay in force.
    if (!setup.caFile.empty()) setopt(easy, CURLOPT_CAINFO, setup.caFile.c_str());
    setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
    setopt(easy, CURLOPT_WRITEDATA, &target);
    setopt(easy, CURLOPT_HTTPHEADER, headers);
    if (setup.timeoutSeconds > 0.0) {
        setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(setup.timeoutSeconds * 1000.0));
    }
    if (setup.lowSpeedBytes > 0 && setup.lowSpeedSeconds > 0.0) {
        setopt(easy, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(setup.lowSpeedBytes));
        // libcurl takes whole seconds and reads 0 as no limit, so 0.3 becomes 1 and 2.6 becomes 3.
        setopt(easy, CURLOPT_LOW_SPEED_TIME, std::max(1L, std::lround(setup.lowSpeedSeconds)));
    }
    if (setup.maxBytes > 0) {
        setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(setup.maxBytes));
    }
    if (setup.method == "POST") {
        const std::string body = FormBody(target.curl, easy, setup.fields);
        // The size must be set before the copy, which takes that many bytes. Copying is needed
        // because `body` ends with this block. Setting the fields also makes the request a POST.
        setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
        setopt(easy, CURLOPT_COPYPOSTFIELDS, body.c_str());
    }
}

// Steps the transfer until it ends or an abort is asked for.
CURLcode Drive(const CurlApi& curl, CURLM* multi, const WebTransfer& transfer) {
    // Starts at 1 so the loop is entered; multiPerform then sets the real count.
    int running = 1;
    while (running > 0 && !transfer.abortRequested()) {
        if (curl.multiPerform(multi, &running) != CURLM_OK) {
            return CURLE_FAILED_INIT;
        }
        // A transfer that has just ended must not wait for another poll to run out.
        if (running > 0) {
            curl.multiPoll(multi, nullptr, 0, kPollMilliseconds, nullptr);
        }
    }
    int left = 0;
    while (CURLMsg* message = curl.multiInfoRead(multi, &left)) {
        if (message->msg == CURLMSG_DONE) {
            return message->data.result;
        }
    }
    // Reached when an abort left the loop before the transfer was done. Settle checks the abort
    // flag first, so this code doesn't end up as an error text.
    return CURLE_ABORTED_BY_CALLBACK;
}

// Both caps end a transfer with the same code: the time it ran tells which.
std::string TimeOutCause(const WebRequestSetup& setup, double elapsed) {
    const bool floor = setup.lowSpeedBytes > 0 && setup.lowSpeedSeconds > 0.0;
    // With a 30 s deadline and a speed floor, 29.96 s counts as the deadline and 12 s as too slow.
    // The 0.05 s allows for small differences between the two clocks.
    if (setup.timeoutSeconds > 0.0 && (!floor || elapsed + 0.05 >= setup.timeoutSeconds)) {
        return DeadlineMessage(setup.timeoutSeconds);
    }
    // The message rounds the seconds as Configure does, so it names the limit that was applied.
    // With neither cap set, libcurl's own connect limit can still time out.
    return floor ? TooSlowMessage(setup.lowSpeedBytes, static_cast<double>(std::max(1L, std::lround(setup.lowSpeedSeconds))))
                 : std::string("Request timeout");
}

void Settle(WebTransfer& transfer, const BodyTarget& target, CURLcode code, const char* errorText, double elapsed) {
    CURL* easy = target.easy;
    if (transfer.abortRequested() || code == CURLE_OK) {
        // An answer without a body never reached OnBody, so it is reported here. After a body this
        // is a second OnResponse.
        ReportResponse(target.curl, transfer, easy);
        transfer.Finish();
        return;
    }
    // An announced length past the cap stops before the body; name the cap.
    if (code == CURLE_FILESIZE_EXCEEDED) {
        transfer.Finish(TooLargeMessage(transfer.setup().maxBytes));
        return;
    }
    if (code == CURLE_OPERATION_TIMEDOUT) {
        transfer.Finish(TimeOutCause(transfer.setup(), elapsed), true);
        return;
    }
    // Comes before the general case, whose text would only say that a callback aborted.
    if (!target.refusedHop.empty()) {
        transfer.Finish(target.refusedHop);
        return;
    }
    // libcurl doesn't fill the buffer for every error; the code's standard text stands in then.
    transfer.Finish(errorText[0] != '\0' ? errorText : target.curl.easyStrerror(code));
}

}  // namespace

void CurlFetch::Run(WebTransfer& transfer) {
    std::string missing;
    // Declared before the handles and so released after them: their closers still call into this
    // table.
    const std::shared_ptr<const CurlApi> loaded = CurlLibrary::Get(missing);
    if (!loaded) {
        transfer.Finish(missing);
        return;
    }
    const CurlApi& curl = *loaded;
    const Easy easy(curl.easyInit(), EasyCloser{curl.easyCleanup});
    const Multi multi(curl.multiInit(), MultiCloser{curl.multiCleanup});
    if (!easy || !multi) {
        transfer.Finish("Cannot start an HTTP transfer");
        return;
    }
    BodyTarget target{curl, transfer, easy.get(), false, {}};
    const HeaderList headers = Headers(curl, transfer.setup().headers);
    char errorText[CURL_ERROR_SIZE] = {};
    Configure(easy.get(), transfer.setup(), target, headers.get(), errorText);
    const auto started = std::chrono::steady_clock::now();
    curl.multiAddHandle(multi.get(), easy.get());
    // Set before Drive so an abort can cut a wait short; multiWakeup may be called from another
    // thread.
    transfer.SetWake([handle = multi.get(), wakeup = curl.multiWakeup] { wakeup(handle); });
    const CURLcode code = Drive(curl, multi.get(), transfer);
    // No wake-up may reach the multi handle once it starts to go away.
    transfer.SetWake(nullptr);
    // Detached but not yet freed, so Settle can still read the response code and length from the
    // easy handle.
    curl.multiRemoveHandle(multi.get(), easy.get());
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    Settle(transfer, target, code, errorText, elapsed);
}

}  // namespace engine
