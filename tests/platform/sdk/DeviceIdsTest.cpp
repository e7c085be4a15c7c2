#include "DeviceSdkTest.h"

#include "platform/sdk/DeviceIds.h"
#include "platform/sdk/Keychain.h"

#include <regex>

namespace {

using DeviceIdsTest = DeviceSdkTest;

TEST_F(DeviceIdsTest, KeyedHashIsHmacSha256) {
    // The published test vectors of HMAC-SHA-256: a short key, and a key longer than one block.
    EXPECT_EQ(sdk::DeviceIds::KeyedHash("Jefe", "what do ya want for nothing?"),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    EXPECT_EQ(sdk::DeviceIds::KeyedHash(std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First"),
              "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54");
}

TEST_F(DeviceIdsTest, DeviceIdIsStableAndNeverTheMachineId) {
    const std::string machineId = "0123456789abcdef0123456789abcdef";
    const std::string file = folder.File("machine-id");
    std::ofstream(file) << machineId << "\n";
    sdk::DeviceIds::SetMachineIdPath(file);
    const std::string first = sdk::DeviceIds::DeviceUniqueIdentifier();

    sdk::DeviceIds::Reset();  // a new run
    sdk::DeviceIds::SetMachineIdPath(file);
    EXPECT_EQ(sdk::DeviceIds::DeviceUniqueIdentifier(), first);
    EXPECT_TRUE(std::regex_match(first, std::regex("[0-9a-f]{32}"))) << first;
    EXPECT_NE(first, machineId);

    std::ofstream(file) << "fedcba9876543210fedcba9876543210\n";
    sdk::DeviceIds::SetMachineIdPath(file);
    EXPECT_NE(sdk::DeviceIds::DeviceUniqueIdentifier(), first) << "another machine, another id";
}

TEST_F(DeviceIdsTest, WithoutAMachineIdARandomIdIsKeptInTheKeychain) {
    for (const char* content : {"", "  \n", "bad\x01id"}) {
        const std::string file = folder.File("machine-id");
        std::ofstream(file) << content;
        sdk::DeviceIds::SetMachineIdPath(file);
        sdk::Keychain::Delete("device_id");
        const std::string first = sdk::DeviceIds::DeviceUniqueIdentifier();
        EXPECT_TRUE(std::regex_match(first, std::regex("[0-9a-f]{32}"))) << first;
        sdk::DeviceIds::SetMachineIdPath(folder.File("missing"));
        EXPECT_EQ(sdk::DeviceIds::DeviceUniqueIdentifier(), first);
    }
}

TEST_F(DeviceIdsTest, AdvertisingIdIsKeptResettableAndCanBeSwitchedOff) {
    struct Answer {
        std::string id;
        bool enabled = false;
        bool came = false;
    };
    const auto request = [] {
        auto answer = std::make_shared<Answer>();
        sdk::DeviceIds::RequestAdvertisingId([answer](const std::string& id, bool enabled, const std::string&) {
            *answer = {id, enabled, true};
        });
        return answer;
    };
    const auto first = request();
    EXPECT_FALSE(first->came) << "the answer comes on a later drain";
    engine::MainThreadDispatcher::Drain();
    ASSERT_TRUE(first->came);
    EXPECT_TRUE(std::regex_match(first->id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
    EXPECT_TRUE(first->enabled);

    sdk::DeviceIds::Reset();
    const auto again = request();
    engine::MainThreadDispatcher::Drain();
    EXPECT_EQ(again->id, first->id) << "kept across runs";

    sdk::DeviceIds::ResetAdvertisingId();
    const auto renewed = request();
    engine::MainThreadDispatcher::Drain();
    EXPECT_NE(renewed->id, first->id);

    sdk::DeviceIds::SetTrackingEnabled(false);
    const auto off = request();
    engine::MainThreadDispatcher::Drain();
    EXPECT_TRUE(off->came);
    EXPECT_EQ(off->id, "");
    EXPECT_FALSE(off->enabled);
}

}  // namespace
