#pragma once
// Which way a request's address is fetched: over HTTPS, read from the local
// disk, or refused. Plain http is refused, except for loopback addresses
// when a developer build allows them (tests serve fixtures from 127.0.0.1).
#include <string>
#include <string_view>

namespace engine {

enum class WebScheme { Http, Local, Unsupported };

struct WebUrl {
    WebScheme scheme = WebScheme::Unsupported;
    std::string schemeName;  // lower case, empty for a plain path
    std::string localPath;   // set for Local
    std::string problem;     // why it is refused, set for Unsupported

    // "https://" → Http; "http://" → Http only for an allowed loopback host;
    // "file://" and scheme-less paths → Local. file:// addresses are taken
    // literally (no percent-decoding) because the game builds them as
    // "file://" + a raw path.
    static WebUrl Parse(std::string_view url);

    // Whether plain http may reach loopback hosts; off unless a developer
    // build turns it on.
    static void AllowLoopbackHttp(bool allowed);
    static bool loopbackHttpAllowed();
    // "localhost", 127.0.0.0/8 and ::1 (brackets optional).
    static bool IsLoopbackHost(std::string_view host);
    // The host of an "scheme://[user@]host[:port]/..." address, lower case.
    static std::string HostOf(std::string_view url);
};

}  // namespace engine
