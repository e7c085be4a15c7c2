/*
 * Checks how an install referrer, a query string, becomes JSON with the utm fields, and that the
 * reading stops at fixed caps on pairs and bytes.
 */
#include "DeviceSdkTest.h"

#include "platform/sdk/InstallReferrer.h"
#include "platform/sdk/UrlEscape.h"

#include <nlohmann/json.hpp>

namespace {

using InstallReferrerTest = DeviceSdkTest;

TEST_F(InstallReferrerTest, AnswersTheUtmFieldsAsEscapedJson) {
    EXPECT_EQ(sdk::InstallReferrer::GetJson(), "") << "no referrer by default";
    // The unknown key and the last key, which has no equals sign, yield no field, and %20 is
    // decoded to a space.
    sdk::InstallReferrer::SetReferrer("utm_source=store&utm_medium=organic&utm_term=rhythm%20game&other=1&utm_campaign");
    const std::string escaped = sdk::InstallReferrer::GetJson();
    EXPECT_EQ(escaped.find('"'), std::string::npos) << "escaped for the bridge";
    EXPECT_EQ(nlohmann::json::parse(sdk::UrlEscape::Unescape(escaped)),
              nlohmann::json({{"utmSource", "store"}, {"utmMedium", "organic"}, {"utmTerm", "rhythm game"}}));
}

TEST_F(InstallReferrerTest, AHugeReferrerIsReadOnlyAsFarAsItsCaps) {
    std::string referrer;
    // These pairs use up the cap exactly, so the utm_source after them is the first one past it.
    for (std::size_t i = 0; i < sdk::InstallReferrer::MaxPairs; ++i) referrer += "x=" + std::to_string(i) + "&";
    referrer += "utm_source=late";
    EXPECT_TRUE(sdk::InstallReferrer::ParseReferrer(referrer).empty()) << "past the pair cap";
    const std::string longValue = "utm_source=" + std::string(2 * sdk::InstallReferrer::MaxReferrerBytes, 'a');
    // The byte cap counts the whole referrer, so the 11 characters of "utm_source=" come off what
    // is left for the value.
    EXPECT_EQ(sdk::InstallReferrer::ParseReferrer(longValue)["utmSource"].get<std::string>().size(),
              sdk::InstallReferrer::MaxReferrerBytes - 11);
}

}  // namespace
