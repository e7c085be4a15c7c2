#include "platform/engine/LogText.h"

#include <fmt/format.h>

#include <cstdint>

namespace engine {
namespace {

// Length of the well-formed UTF-8 sequence at the start of text and its code
// point; 0 when the first byte does not start one.
std::size_t Utf8Sequence(std::string_view text, char32_t& point) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(0);
    const std::size_t length = lead < 0xc2 ? 0 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : lead < 0xf5 ? 4 : 0;
    if (length == 0 || text.size() < length) return 0;
    point = lead & (0x7f >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xc0) != 0x80) return 0;
        point = (point << 6) | (byte(i) & 0x3f);
    }
    // Overlong forms, surrogates and points past the last are not UTF-8.
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool valid = point >= least[length] && point <= 0x10ffff && (point < 0xd800 || point > 0xdfff);
    return valid ? length : 0;
}

// Code points a terminal or viewer takes as a control, a line break or a
// change of direction, though they print nothing.
bool Invisible(char32_t point) {
    return (point >= 0x80 && point < 0xa0) || point == 0x2028 || point == 0x2029 ||
           (point >= 0x202a && point <= 0x202e) || (point >= 0x2066 && point <= 0x2069) || point == 0x200e ||
           point == 0x200f || point == 0x061c;
}

void AppendAscii(std::string& out, char c) {
    switch (c) {
        case '\n': out += "\\n"; return;
        case '\r': out += "\\r"; return;
        case '\t': out += "\\t"; return;
        case '\\': out += "\\\\"; return;
        default: break;
    }
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte < 0x20 || byte == 0x7f) out += fmt::format("\\x{:02x}", byte);
    else out += c;
}

}  // namespace

std::string LogText::Escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        if (static_cast<std::uint8_t>(text[0]) < 0x80) {
            AppendAscii(out, text[0]);
            text.remove_prefix(1);
            continue;
        }
        char32_t point = 0;
        const std::size_t length = Utf8Sequence(text, point);
        if (length == 0) out += fmt::format("\\x{:02x}", static_cast<std::uint8_t>(text[0]));
        else if (Invisible(point)) out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(point));
        else out.append(text.substr(0, length));
        text.remove_prefix(length == 0 ? 1 : length);
    }
    return out;
}

std::string LogText::Short(std::string_view text, std::size_t longest) {
    if (text.size() <= longest) return Escaped(text);
    return Escaped(text.substr(0, longest)) + "...";
}

}  // namespace engine
