/*
 * Checks how WebUrl::Parse sorts an address into http, local file or unsupported, and which scheme
 * name, local path and problem text it reports. A table drives the classification, and a separate
 * test turns the loopback permission off and on again.
 */
#include "platform/net/WebUrl.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// An address with the expected parse result. localPath is filled only for local addresses, and
// schemeName is empty when the address has none.
struct UrlCase {
    const char* url;
    WebScheme scheme;
    const char* schemeName;
    const char* localPath;
};

void PrintTo(const UrlCase& c, std::ostream* out) { *out << '"' << c.url << '"'; }

class WebUrlTest : public ::testing::TestWithParam<UrlCase> {};

TEST_P(WebUrlTest, Classifies) {
    const UrlCase& c = GetParam();
    const WebUrl parsed = WebUrl::Parse(c.url);
    EXPECT_EQ(parsed.scheme, c.scheme);
    EXPECT_EQ(parsed.schemeName, c.schemeName);
    EXPECT_EQ(parsed.localPath, c.localPath);
    // A problem text is present exactly when the scheme is Unsupported.
    EXPECT_EQ(parsed.problem.empty(), c.scheme != WebScheme::Unsupported);
}

INSTANTIATE_TEST_SUITE_P(
    Net, WebUrlTest,
    ::testing::Values(UrlCase{"http://127.0.0.1/a", WebScheme::Http, "http", ""},
                      UrlCase{"HTTPS://127.0.0.1/a", WebScheme::Http, "https", ""},
                      UrlCase{"file:///data/My Song.mp3", WebScheme::Local, "file", "/data/My Song.mp3"},
                      UrlCase{"file://localhost/data/a.mid", WebScheme::Local, "file", "/data/a.mid"},
                      UrlCase{"file:///data/100%25.mid", WebScheme::Local, "file", "/data/100%25.mid"},
                      UrlCase{"/data/a.mid", WebScheme::Local, "", "/data/a.mid"},
                      UrlCase{"songs/a.mp3", WebScheme::Local, "", "songs/a.mp3"},
                      UrlCase{"http://localhost:8080/a", WebScheme::Http, "http", ""},
                      UrlCase{"http://[::1]:80/a", WebScheme::Http, "http", ""},
                      UrlCase{"http://user@127.0.0.9/a", WebScheme::Http, "http", ""},
                      UrlCase{"http://example.com/a", WebScheme::Unsupported, "http", ""},
                      UrlCase{"http://127.0.0.1.example.com/a", WebScheme::Unsupported, "http", ""},
                      UrlCase{"http://127.0.0.1@example.com/a", WebScheme::Unsupported, "http", ""},
                      UrlCase{"ftp://127.0.0.1/a", WebScheme::Unsupported, "ftp", ""},
                      UrlCase{"file://", WebScheme::Unsupported, "file", ""},
                      UrlCase{"", WebScheme::Unsupported, "", ""}));

// A release build reaches no plain http address, loopback ones included.
TEST(WebUrlReleaseTest, PlainHttpToLoopbackIsRefusedUnlessAllowed) {
    WebUrl::AllowLoopbackHttp(false);
    const WebUrl refused = WebUrl::Parse("http://127.0.0.1/a");
    // Switched back before the checks, since the setting is shared with other tests in the
    // process. The parsed result was taken while it was off and is not affected.
    WebUrl::AllowLoopbackHttp(true);
    EXPECT_EQ(refused.scheme, WebScheme::Unsupported);
    EXPECT_EQ(refused.problem, "Plain http is refused, only https: http://127.0.0.1/a");
    EXPECT_EQ(WebUrl::Parse("https://example.com/a").scheme, WebScheme::Http);
}

}  // namespace
}  // namespace engine
