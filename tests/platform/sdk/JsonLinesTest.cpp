/*
 * Covers a log that appends one JSON record per line: its file mode, reading after a cut-off
 * write, and moving a full file to a ".1" name.
 */
#include "platform/sdk/JsonLines.h"

#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <fstream>

namespace {

// Its records are what a service would have sent: the player's alone.
TEST(JsonLinesTest, TheFileIsThePlayersAloneWhateverTheUmask) {
    TestFolder folder;
    const sdk::JsonLines log(folder.File("events.jsonl"));
    // A mask of 0 takes no permission bits away, so the mode found below is the log's own choice.
    // The old mask returns before any assertion can leave the test.
    const mode_t previous = ::umask(0);
    const bool appended = log.Append({{"name", "a"}});
    ::umask(previous);
    ASSERT_TRUE(appended);
    struct stat info {};
    ASSERT_EQ(::stat(log.path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

TEST(JsonLinesTest, KeepsWholeRecordsAndSkipsACutLastLine) {
    TestFolder folder;
    const sdk::JsonLines log(folder.File("events.jsonl"));
    ASSERT_TRUE(log.Append({{"name", "a"}, {"n", 1}}));
    ASSERT_TRUE(log.Append({{"name", "b"}, {"flag", true}}));
    std::ofstream(log.path(), std::ios::app) << "{\"name\":\"c";  // a kill mid-record

    const auto records = log.Read();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]["n"], 1);
    EXPECT_EQ(records[1]["flag"], true);
}

TEST(JsonLinesTest, MovesAFullFileAsideAndStartsAnew) {
    TestFolder folder;
    // One record is 26 bytes as compact JSON, so six make 156 and cannot fit in 64: at least one
    // move must happen.
    const sdk::JsonLines log(folder.File("events.jsonl"), 64);
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(log.Append({{"i", i}, {"pad", "0123456789"}}));

    const auto current = log.Read();
    const auto older = sdk::JsonLines::Read(log.path() + ".1");
    ASSERT_FALSE(current.empty());
    ASSERT_FALSE(older.empty());
    EXPECT_EQ(current.back()["i"], 5);
    // The moved file must end before the current one begins, so no record is out of order.
    EXPECT_LT(older.back()["i"].get<int>(), current.front()["i"].get<int>());
}

}  // namespace
