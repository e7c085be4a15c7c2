#pragma once
// Remote-configuration values come from outside: the document is read by
// the services' own capped parser, and each value is read into the type its
// getter answers only when its text fits that type whole.
#include "platform/sdk/RemoteConfigDocument.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

class RemoteConfigParser {
public:
    using Values = std::map<std::string, std::string>;

    // The document's values; nothing (with the reason in error) for a
    // document the services refuse.
    static std::optional<Values> Parse(std::string_view bytes, std::string* error = nullptr);
    // An optional "-" and decimal digits, within 32 bits: "4294967301" is
    // refused, never wrapped.
    static std::optional<std::int32_t> ParseWhole(std::string_view text);
    // Digits with at most one decimal point and nothing else (no sign, no
    // blanks, no exponent, no group separators), finite as a float.
    static std::optional<float> ParseFraction(std::string_view text);

    static constexpr std::size_t MaxBytes = sdk::RemoteConfigDocument::MaxBytes;
};
