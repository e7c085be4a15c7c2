/*
 * Tests a small key-value store kept in one JSON file: its place and mode, its recovery from
 * content it cannot use, and its size caps. Each test writes below the fixture's fresh folder, so
 * entries do not carry over between tests.
 */
#include "DeviceSdkTest.h"

#include "platform/sdk/Keychain.h"

#include <sys/stat.h>

namespace {

using KeychainTest = DeviceSdkTest;

TEST_F(KeychainTest, KeepsEntriesInAPrivateFileThatOutlivesTheDataFolder) {
    ASSERT_TRUE(sdk::Keychain::Set("cor_device_id", "abc"));
    ASSERT_TRUE(sdk::Keychain::Set("other", "1"));
    // The suffix is added to the folder's own name, which makes a sibling and not a child. That is
    // why removing the data folder below leaves the entries alone.
    EXPECT_EQ(sdk::Keychain::Path(), dataDir + ".state/keychain");
    struct stat info {};
    ASSERT_EQ(::stat(sdk::Keychain::Path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    std::filesystem::remove_all(dataDir);  // a data reset
    EXPECT_EQ(sdk::Keychain::Get("cor_device_id"), "abc");
    ASSERT_TRUE(sdk::Keychain::Delete("cor_device_id"));
    EXPECT_EQ(sdk::Keychain::Get("cor_device_id"), std::nullopt);
    EXPECT_EQ(sdk::Keychain::Get("other"), "1");
}

TEST_F(KeychainTest, AnUnreadableFileReadsAsEmptyAndIsReplacedOnWrite) {
    // The second text is valid JSON but an array, not an object, and the third is one byte past
    // the size cap.
    for (const std::string& content : {std::string("not json"), std::string("[1,2]"),
                                       std::string(sdk::Keychain::MaxFileBytes + 1, ' ')}) {
        std::ofstream(sdk::Keychain::Path()) << content;
        EXPECT_EQ(sdk::Keychain::Get("key"), std::nullopt);
        ASSERT_TRUE(sdk::Keychain::Set("key", "value"));
        EXPECT_EQ(sdk::Keychain::Get("key"), "value");
    }
}

TEST_F(KeychainTest, RefusesEntriesPastTheirCaps) {
    EXPECT_FALSE(sdk::Keychain::Set("", "v"));
    EXPECT_FALSE(sdk::Keychain::Set(std::string(sdk::Keychain::MaxKeyBytes + 1, 'k'), "v"));
    EXPECT_FALSE(sdk::Keychain::Set("k", std::string(sdk::Keychain::MaxValueBytes + 1, 'v')));
    // Many entries within their caps still may not grow the file past its own.
    bool refused = false;
    // Stops at the first refusal, so the file cap must be met within 40 values of the largest
    // size.
    for (int i = 0; i < 40 && !refused; ++i)
        refused = !sdk::Keychain::Set("key" + std::to_string(i), std::string(sdk::Keychain::MaxValueBytes, 'v'));
    EXPECT_TRUE(refused);
    EXPECT_EQ(sdk::Keychain::Get("key0")->size(), sdk::Keychain::MaxValueBytes) << "what was kept stays readable";
}

}  // namespace
