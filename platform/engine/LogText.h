#pragma once
// Outside text (a push message, a key from a file) made safe to put into a
// log line: it cannot end the line, start a forged one or send the terminal
// an escape. Control characters, a backslash, bytes that are not UTF-8 and
// the invisible line and direction marks are written as escapes; the rest
// of the text, letters of any script included, reads as it came.
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

class LogText {
public:
    // The whole text, escaped.
    static std::string Escaped(std::string_view text);
    // At most the first `longest` bytes of it, escaped, with "..." when cut.
    static std::string Short(std::string_view text, std::size_t longest);
};

}  // namespace engine
