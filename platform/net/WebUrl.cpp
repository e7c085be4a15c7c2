/*
 * Sorts an address into a web fetch, a local path or a refusal with its reason. Parse splits off
 * the scheme at the first "://" and decides by its lower-case name. Plain http also needs the
 * process-wide loopback switch and a host that HostOf extracts and IsLoopbackHost accepts. The
 * switch is read at each Parse, so changing it leaves results already handed out as they were.
 */
#include "platform/net/WebUrl.h"

#include <algorithm>
#include <atomic>
#include <cctype>

namespace engine {

namespace {

constexpr std::string_view kSchemeEnd = "://";
constexpr std::string_view kLocalHost = "localhost/";

std::atomic<bool> loopbackHttp{false};

std::string Lower(std::string_view text) {
    std::string out(text);
    // The unsigned char parameter matters: tolower is undefined for negative values other than
    // EOF.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

WebUrl Refused(std::string schemeName, std::string problem) {
    return WebUrl{WebScheme::Unsupported, std::move(schemeName), {}, std::move(problem)};
}

WebUrl FromFileUrl(std::string_view rest) {
    // file://localhost/x names the same file as file:///x.
    if (rest.substr(0, kLocalHost.size()) == kLocalHost) {
        // One less than the prefix, to keep the slash that starts the path: "localhost/x" becomes
        // "/x".
        rest.remove_prefix(kLocalHost.size() - 1);
    }
    if (rest.empty()) {
        return Refused("file", "file URL without a path");
    }
    return WebUrl{WebScheme::Local, "file", std::string(rest), {}};
}

}  // namespace

WebUrl WebUrl::Parse(std::string_view url) {
    if (url.empty()) {
        return Refused({}, "URL is empty");
    }
    const auto end = url.find(kSchemeEnd);
    if (end == std::string_view::npos) {
        return WebUrl{WebScheme::Local, {}, std::string(url), {}};
    }
    std::string name = Lower(url.substr(0, end));
    if (name == "https") {
        return WebUrl{WebScheme::Http, std::move(name), {}, {}};
    }
    if (name == "http") {
        if (loopbackHttp.load(std::memory_order_relaxed) && IsLoopbackHost(HostOf(url))) {
            return WebUrl{WebScheme::Http, std::move(name), {}, {}};
        }
        return Refused(std::move(name), "Plain http is refused, only https: " + std::string(url));
    }
    if (name == "file") {
        return FromFileUrl(url.substr(end + kSchemeEnd.size()));
    }
    // Built before the call, since name is moved from in the argument list and the order of
    // evaluation is not fixed.
    std::string problem = "Unsupported URL scheme: " + name;
    return Refused(std::move(name), std::move(problem));
}

void WebUrl::AllowLoopbackHttp(bool allowed) { loopbackHttp.store(allowed, std::memory_order_relaxed); }

bool WebUrl::loopbackHttpAllowed() { return loopbackHttp.load(std::memory_order_relaxed); }

std::string WebUrl::HostOf(std::string_view url) {
    const auto start = url.find(kSchemeEnd);
    std::string_view rest = start == std::string_view::npos ? url : url.substr(start + kSchemeEnd.size());
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (const auto at = rest.rfind('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
    if (!rest.empty() && rest.front() == '[') {
        // An IPv6 host has colons of its own, so it ends at the bracket rather than at the port's
        // colon: "[::1]:80" gives "[::1]".
        const auto close = rest.find(']');
        return Lower(rest.substr(0, close == std::string_view::npos ? rest.size() : close + 1));
    }
    return Lower(rest.substr(0, rest.find(':')));
}

bool WebUrl::IsLoopbackHost(std::string_view host) {
    // Compared as written, so the host must already be lower case, as HostOf returns it.
    if (host == "localhost" || host == "::1" || host == "[::1]") return true;
    // 127.a.b.c with four decimal parts.
    if (host.substr(0, 4) != "127.") return false;
    int parts = 2;
    int digits = 0;
    for (const char c : host.substr(4)) {
        if (c == '.') {
            if (digits == 0) return false;
            ++parts;
            digits = 0;
        } else if (std::isdigit(static_cast<unsigned char>(c)) && digits < 3) {
            ++digits;
        } else {
            return false;
        }
    }
    // The digit check turns away a trailing dot, as in "127.0.0.".
    return parts == 4 && digits > 0;
}

}  // namespace engine
