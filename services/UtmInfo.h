#pragma once
// The install referrer's campaign fields, read from the JSON text the
// referrer client answers. Outside input: the text and each field are
// capped, and anything that does not read gives no record and a reason.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

struct UtmInfo {
    static constexpr std::size_t MaxTextBytes = 8192;
    static constexpr std::size_t MaxFieldBytes = 512;
    // A text whose objects and arrays nest deeper than this is not read.
    static constexpr std::size_t MaxDepth = 4;

    std::string utmSource;
    std::string utmMedium;
    std::string utmTerm;
    std::string utmContent;
    std::string utmCampaign;

    // A missing key, or one whose value is not text or past MaxFieldBytes,
    // leaves its field empty.
    static std::optional<UtmInfo> Parse(std::string_view json, std::string* error = nullptr);
    bool operator==(const UtmInfo&) const = default;
};
