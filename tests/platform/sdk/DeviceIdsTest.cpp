/*
 * Exercises the ids a device hands out: a keyed hash, a device id taken from a machine id file, a
 * random id kept in the keychain when that file is of no use, and an advertising id. Each test
 * points the code at files in its own folder and plays a new run by resetting the statics while
 * the files stay. Advertising answers come through the main-thread queue, so those requests need a
 * drain before their result is read.
 */
#include "DeviceSdkTest.h"

#include "platform/engine/Log.h"
#include "platform/sdk/DeviceIds.h"
#include "platform/sdk/Keychain.h"

#include <cstdint>
#include <optional>
#include <regex>
#include <string_view>
#include <vector>

namespace {

using DeviceIdsTest = DeviceSdkTest;

TEST_F(DeviceIdsTest, KeyedHashIsHmacSha256) {
    // The published test vectors of HMAC-SHA-256: a short key, and a key longer than one block.
    EXPECT_EQ(sdk::DeviceIds::KeyedHash("Jefe", "what do ya want for nothing?"),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    // The key of 131 bytes is longer than the 64-byte block, so HMAC hashes it before use.
    EXPECT_EQ(sdk::DeviceIds::KeyedHash(std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First"),
              "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54");
}

TEST_F(DeviceIdsTest, DeviceIdIsStableAndNeverTheMachineId) {
    const std::string machineId = "0123456789abcdef0123456789abcdef";
    const std::string file = folder.File("machine-id");
    // The unnamed stream closes at the end of the statement, so the text is on disk before the id
    // is asked for.
    std::ofstream(file) << machineId << "\n";
    sdk::DeviceIds::SetMachineIdPath(file);
    const std::string first = sdk::DeviceIds::DeviceUniqueIdentifier();

    sdk::DeviceIds::Reset();  // a new run
    sdk::DeviceIds::SetMachineIdPath(file);
    EXPECT_EQ(sdk::DeviceIds::DeviceUniqueIdentifier(), first);
    EXPECT_TRUE(std::regex_match(first, std::regex("[0-9a-f]{32}"))) << first;
    EXPECT_NE(first, machineId);

    // Opening the stream truncates the file, and the new id must show after SetMachineIdPath
    // alone, with no Reset between.
    std::ofstream(file) << "fedcba9876543210fedcba9876543210\n";
    sdk::DeviceIds::SetMachineIdPath(file);
    EXPECT_NE(sdk::DeviceIds::DeviceUniqueIdentifier(), first) << "another machine, another id";
}

// Containers and fresh system images have no machine id or an empty one:
// the game runs there without a warning. Only a file that holds something
// else is warned about.
TEST_F(DeviceIdsTest, WithoutAMachineIdARandomIdIsKeptInTheKeychain) {
    struct Case {
        const char* what;
        std::optional<std::string> content;  // none: no file
        bool warned;
    };
    // In the fourth text the escape ends before the i, which is no hex digit, so a control
    // character sits between the letters.
    const Case cases[] = {
        {"no file", std::nullopt, false},
        {"an empty file", "", false},
        {"only blanks", "  \n", false},
        {"not text", "bad\x01id", true},
        {"too long", std::string(300, 'a'), true},
    };
    std::vector<std::string> levels;
    // The sink holds a reference to levels, so it has to be removed before that vector goes out of
    // scope.
    const std::uint64_t sink = engine::Log::AddSink([&levels](engine::LogLevel level, std::string_view line) {
        if (line.find("[DeviceIds]") != std::string_view::npos) levels.emplace_back(engine::Log::LevelName(level));
    });
    engine::Log::SetConsole(false);
    for (const Case& c : cases) {
        const std::string file = folder.File("machine-id");
        std::filesystem::remove(file);
        if (c.content) std::ofstream(file) << *c.content;
        sdk::DeviceIds::SetMachineIdPath(file);
        // An id stored by the case before would otherwise answer for this one, and no new one
        // would be made.
        sdk::Keychain::Delete("device_id");
        levels.clear();
        const std::string first = sdk::DeviceIds::DeviceUniqueIdentifier();
        EXPECT_TRUE(std::regex_match(first, std::regex("[0-9a-f]{32}"))) << c.what << ": " << first;
        // Comparing whole vectors also demands exactly one line from this source for each case,
        // not just the right level.
        EXPECT_EQ(levels, std::vector<std::string>{c.warned ? "warning" : "info"}) << c.what;
        // With no machine id file to read, only the stored id can give the same answer again.
        sdk::DeviceIds::SetMachineIdPath(folder.File("missing"));
        EXPECT_EQ(sdk::DeviceIds::DeviceUniqueIdentifier(), first) << c.what << ": kept for the next run";
    }
    engine::Log::RemoveSink(sink);
    engine::Log::Reset();
}

TEST_F(DeviceIdsTest, AdvertisingIdIsKeptResettableAndCanBeSwitchedOff) {
    struct Answer {
        std::string id;
        bool enabled = false;
        bool came = false;
    };
    // The callback and the test share one Answer, because the callback runs in a drain after
    // RequestAdvertisingId has returned.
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
    // The pattern is a version 4 UUID: the third group starts with 4 and the fourth with 8, 9, a
    // or b.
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
    // Switched off still means answered: the callback comes, with an empty id and enabled false,
    // so a caller does not wait forever.
    EXPECT_TRUE(off->came);
    EXPECT_EQ(off->id, "");
    EXPECT_FALSE(off->enabled);
}

}  // namespace
