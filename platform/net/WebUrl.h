#pragma once
// Which way a request's address is fetched: over HTTP(S), read from the local
// disk, or refused.
#include <string>
#include <string_view>

namespace engine {

enum class WebScheme { Http, Local, Unsupported };

struct WebUrl {
    WebScheme scheme = WebScheme::Unsupported;
    std::string schemeName;  // lower case, empty for a plain path
    std::string localPath;   // set for Local
    std::string problem;     // why it is refused, set for Unsupported

    // "http://", "https://" → Http; "file://" and scheme-less paths → Local.
    // file:// addresses are taken literally (no percent-decoding) because the
    // game builds them as "file://" + a raw path.
    static WebUrl Parse(std::string_view url);
};

}  // namespace engine
