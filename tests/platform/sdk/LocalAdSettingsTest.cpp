/*
 * Checks how a comma-separated text of key=value pairs becomes ad settings: one text that sets
 * many keys, the empty text, and a table of texts that must be refused. Parse gives back a value
 * that tests false on refusal, and then leaves its reason in the string passed as second argument,
 * which may be left out.
 */
#include "platform/sdk/LocalAdSettings.h"

#include <gtest/gtest.h>

namespace {

using sdk::LocalAdOutcome;
using sdk::LocalAdSettings;

TEST(LocalAdSettingsTest, ReadsEveryKey) {
    std::string error;
    const auto read = LocalAdSettings::Parse(
        "fill=nny,inter=never,load=0.25,seconds=2,close=0,outcome=late-reward,fail-code=-7,fail-text=broken,"
        "init-error=2,init-text=init down,thread=worker",
        &error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(read->fill, "nny");
    // The text says "never" but the setting holds the short form "n", while the "nny" given for
    // fill is kept as written.
    EXPECT_EQ(read->interFill, "n");
    EXPECT_FLOAT_EQ(read->loadSeconds, 0.25f);
    EXPECT_FLOAT_EQ(read->adSeconds, 2.0f);
    EXPECT_FLOAT_EQ(read->closeSeconds, 0.0f);
    EXPECT_EQ(read->outcome, LocalAdOutcome::RewardAfterClose);
    EXPECT_EQ(read->failCode, -7);
    EXPECT_EQ(read->failText, "broken");
    EXPECT_EQ(read->initFailures, 2);
    EXPECT_EQ(read->initText, "init down");
    EXPECT_TRUE(read->worker);
}

TEST(LocalAdSettingsTest, AnEmptyTextIsThePlayersDefault) {
    const auto read = LocalAdSettings::Parse("");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->fill, "y");
    EXPECT_FLOAT_EQ(read->adSeconds, 5.0f);
    EXPECT_EQ(read->outcome, LocalAdOutcome::RewardThenClose);
    EXPECT_EQ(read->initFailures, 0);
    EXPECT_FALSE(read->worker);
}

TEST(LocalAdSettingsTest, RefusesWhatDoesNotReadAndSaysWhy) {
    // Each reason is only a fragment that the message must contain, so the rest of its wording is
    // free to change. The number 99999999999 is above 2147483647, the largest 32-bit int.
    const struct {
        const char* spec;
        const char* reason;
    } cases[] = {
        {"fill=maybe", "fill takes"},       {"load=-1", "load takes"},
        {"seconds=1e9", "seconds takes"},   {"seconds=nan", "seconds takes"},
        {"outcome=win", "outcome takes"},   {"init-error=x", "init-error takes"},
        {"thread=gpu", "thread takes"},     {"colour=red", "unknown key 'colour'"},
        {"fill", "is not key=value"},       {"fail-code=99999999999", "fail-code takes"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(LocalAdSettings::Parse(c.spec, &error)) << c.spec;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.spec << " -> " << error;
    }
}

}  // namespace
