#pragma once
// The tokens the game's own fast JSON readers share: space, single
// characters and strings. A string is taken only in the form the general
// parser reads into the same bytes; a \u escape, a control character or
// broken UTF-8 makes it give up, and the caller hands the text to the
// general parser, whose messages then explain the fault.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>

namespace engine {

class JsonScanner {
public:
    explicit JsonScanner(std::string_view text) : text(text) {}

protected:
    static bool Space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }
    void SkipSpace() {
        while (at < text.size() && Space(text[at])) ++at;
    }
    bool Take(char c) {
        SkipSpace();
        if (at >= text.size() || text[at] != c) return false;
        ++at;
        return true;
    }
    bool End() {
        SkipSpace();
        return at == text.size();
    }
    // A quoted string, appended to out.
    bool String(std::string& out) {
        if (!Take('"')) return false;
        // Most strings are one plain run up to their closing quote: taken at once.
        if (const void* quote = std::memchr(text.data() + at, '"', text.size() - at)) {
            const auto end = static_cast<std::size_t>(static_cast<const char*>(quote) - text.data());
            if (PlainRun(text.substr(at, end - at))) {
                out.append(text.substr(at, end - at));
                at = end + 1;
                return true;
            }
        }
        while (at < text.size()) {
            const unsigned char c = static_cast<unsigned char>(text[at]);
            if (c == '"') {
                ++at;
                return true;
            }
            if (Plain(c)) {
                // A run of plain characters at once.
                const std::size_t from = at;
                while (++at < text.size() && Plain(static_cast<unsigned char>(text[at]))) {
                }
                out.append(text.substr(from, at - from));
            } else if (c == '\\') {
                if (!Escape(out)) return false;
            } else if (c < 0x80 || !Utf8(out)) {
                return false;
            }
        }
        return false;
    }

    // A number in the form the general parser reads into the same value:
    // whole ones of up to 18 digits, which cannot overflow, and decimals.
    struct Number {
        bool whole = false;
        bool negative = false;
        std::uint64_t magnitude = 0;  // a whole number's
        double value = 0.0;           // a decimal's

        // A whole number with its sign; up to 18 digits always fit.
        std::int64_t Signed() const {
            return negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
        }
        // The number as the general value gives it as a double.
        double AsDouble() const { return whole ? static_cast<double>(Signed()) : value; }
    };
    bool ReadNumber(Number& out) {
        SkipSpace();
        const std::size_t start = at;
        if (at >= text.size()) return false;
        out.negative = text[at] == '-';
        if (out.negative) ++at;
        const std::size_t whole = at;
        const std::size_t wholeDigits = Digits();
        if (wholeDigits == 0 || (text[whole] == '0' && wholeDigits > 1)) return false;
        bool decimal = false;
        if (at < text.size() && text[at] == '.') {
            ++at;
            if (Digits() == 0) return false;
            decimal = true;
        }
        if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
            ++at;
            if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
            if (Digits() == 0) return false;
            decimal = true;
        }
        out.whole = !decimal;
        if (decimal) {
            const auto [end, fault] = std::from_chars(text.data() + start, text.data() + at, out.value);
            return fault == std::errc() && end == text.data() + at;
        }
        if (wholeDigits > 18) return false;
        out.magnitude = 0;
        for (std::size_t i = whole; i < at; ++i) out.magnitude = out.magnitude * 10 + static_cast<std::uint64_t>(text[i] - '0');
        return true;
    }

    std::string_view text;
    std::size_t at = 0;

private:
    std::size_t Digits() {
        const std::size_t from = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
        return at - from;
    }
    static bool Plain(unsigned char c) { return c >= 0x20 && c < 0x80 && c != '"' && c != '\\'; }
    // Plain throughout, quotes aside (the run ends at one), eight bytes at a time.
    static bool PlainRun(std::string_view run) {
        constexpr std::uint64_t ones = 0x0101010101010101ULL;
        constexpr std::uint64_t highs = 0x8080808080808080ULL;
        std::size_t i = 0;
        for (; i + 8 <= run.size(); i += 8) {
            std::uint64_t word;
            std::memcpy(&word, run.data() + i, sizeof word);
            const std::uint64_t slash = word ^ (ones * '\\');
            const std::uint64_t control = (word - ones * 0x20) & ~word;
            const std::uint64_t backslash = (slash - ones) & ~slash;
            if (((word | control | backslash) & highs) != 0) return false;
        }
        for (; i < run.size(); ++i)
            if (!Plain(static_cast<unsigned char>(run[i]))) return false;
        return true;
    }
    bool Escape(std::string& out) {
        if (++at >= text.size()) return false;
        static constexpr std::string_view from = "\"\\/bfnrt";
        static constexpr std::string_view to = "\"\\/\b\f\n\r\t";
        const std::size_t which = from.find(text[at]);
        if (which == std::string_view::npos) return false;
        out += to[which];
        ++at;
        return true;
    }
    // One well-formed UTF-8 sequence, as RFC 3629 bounds it.
    bool Utf8(std::string& out) {
        const auto byte = [this](std::size_t i) { return static_cast<unsigned char>(text[i]); };
        const unsigned char lead = byte(at);
        std::size_t more = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        if (at + more >= text.size()) return false;
        for (std::size_t i = 1; i <= more; ++i) {
            const unsigned char next = byte(at + i);
            if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) return false;
        }
        out.append(text.substr(at, more + 1));
        at += more + 1;
        return true;
    }
};

}  // namespace engine
