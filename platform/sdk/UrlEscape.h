#pragma once
// Percent escaping of texts that go into addresses and come back out of them.
#include <string>
#include <string_view>

namespace sdk {

class UrlEscape {
public:
    // Letters, digits and "-_.~" stay; a blank becomes "+"; every other byte "%XX".
    static std::string Escape(std::string_view text);
    // "+" becomes a blank and "%XX" its byte; a "%" not followed by two hex
    // digits stays as it is. Never longer than the text.
    static std::string Unescape(std::string_view text);
};

}  // namespace sdk
