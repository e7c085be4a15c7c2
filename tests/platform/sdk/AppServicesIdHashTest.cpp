/*
 * Checks an id hash in two layers: raw SHA-256 and HMAC digests against fixed hex strings, then
 * the hash of an id, whose key belongs to the current data folder. The second half clears the
 * statics and sets a data path before the first hash. It then swaps the path to play a second
 * install.
 */
#include "platform/engine/Paths.h"
#include "platform/engine/StaticReset.h"
#include "platform/sdk/AppServicesIdHash.h"
#include "tests/support/TestFolder.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace {

TEST(AppServicesIdHashTest, DigestsMatchKnownValuesAndIdsNeverShow) {
    auto hex = [](const sdk::AppServicesIdHash::Digest& d) {
        std::string text;
        for (const auto byte : d) text += fmt::format("{:02x}", byte);
        return text;
    };
    EXPECT_EQ(hex(sdk::AppServicesIdHash::Sha256("")),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    // A thousand bytes are fifteen full 64-byte blocks and 40 bytes over, so this covers input
    // that spans blocks as well as the padding.
    EXPECT_EQ(hex(sdk::AppServicesIdHash::Sha256(std::string(1000, 'a'))),
              "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3");
    EXPECT_EQ(hex(sdk::AppServicesIdHash::Hmac(std::string(20, '\x0b'), "Hi There")),
              "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7");
    EXPECT_EQ(hex(sdk::AppServicesIdHash::Hmac(std::string(131, '\xaa'),
                                               "Test Using Larger Than Block-Size Key - Hash Key First")),
              "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54");

    TestFolder folder;
    engine::StaticReset::ResetAll();
    engine::Paths::SetPersistentDataPath(folder.path().string());
    const std::string id = "device-1234";
    const std::string hashed = sdk::AppServicesIdHash::Of(id);
    EXPECT_EQ(hashed.size(), sdk::AppServicesIdHash::HexDigits);
    EXPECT_EQ(hashed.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(sdk::AppServicesIdHash::Of(""), "");
    // The key is the install's: kept across runs, and another install's differs.
    sdk::AppServicesIdHash::Reset();
    EXPECT_EQ(sdk::AppServicesIdHash::Of(id), hashed);
    TestFolder other;
    // Without this reset a key still held from the first folder could answer for the second.
    sdk::AppServicesIdHash::Reset();
    engine::Paths::SetPersistentDataPath(other.path().string());
    EXPECT_NE(sdk::AppServicesIdHash::Of(id), hashed);
    // Leaves no path to the two temporary folders behind for tests that run later.
    engine::StaticReset::ResetAll();
}

}  // namespace
