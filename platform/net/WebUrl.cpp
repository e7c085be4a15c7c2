#include "platform/net/WebUrl.h"

#include <algorithm>
#include <cctype>

namespace engine {

namespace {

constexpr std::string_view kSchemeEnd = "://";
constexpr std::string_view kLocalHost = "localhost/";

std::string Lower(std::string_view text) {
    std::string out(text);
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
    if (name == "http" || name == "https") {
        return WebUrl{WebScheme::Http, std::move(name), {}, {}};
    }
    if (name == "file") {
        return FromFileUrl(url.substr(end + kSchemeEnd.size()));
    }
    std::string problem = "Unsupported URL scheme: " + name;
    return Refused(std::move(name), std::move(problem));
}

}  // namespace engine
