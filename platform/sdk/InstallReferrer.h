#pragma once
// The install referrer's stand-in. The referrer is the query text the store
// hands over ("utm_source=...&utm_medium=..."); it comes from a test, from
// Test(), or from $VELORA_INSTALL_REFERRER, and there is none by default.
// GetJson answers its utm fields as a URL-escaped JSON object, as the
// platform's referrer client does.
#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace sdk {

class InstallReferrer {
public:
    static constexpr const char* Variable = "VELORA_INSTALL_REFERRER";
    static constexpr std::size_t MaxReferrerBytes = 4096;
    static constexpr std::size_t MaxPairs = 32;

    static std::string Validate() { return "install referrer"; }
    // The escaped JSON of the referrer's utm fields; empty without a referrer.
    static std::string GetJson();
    // The URL-encoded sample, decoded, becomes the referrer.
    static void Test(std::string_view sample);
    static void SetReferrer(std::optional<std::string> referrer);

    // The utm fields of a referrer text as {"utmSource": ..., ...}; longer
    // texts are cut at MaxReferrerBytes and at most MaxPairs pairs are read.
    static nlohmann::json ParseReferrer(std::string_view referrer);
    static void Reset();
};

}  // namespace sdk
