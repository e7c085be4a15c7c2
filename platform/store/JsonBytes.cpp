#include "platform/store/JsonBytes.h"

#include "platform/store/JsonScanner.h"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <cstdint>
#include <utility>

namespace engine {
namespace {

using Json = nlohmann::json;

// The parser's message quotes the token it stopped at, which can be most of the file.
constexpr std::size_t MaxReasonBytes = 160;

Json Refuse(std::string* error, std::string why) {
    if (error != nullptr) *error = std::move(why);
    return Json(Json::value_t::discarded);
}

// "parse error at line 1, column 9: ...", without the library's own code before it.
std::string Reason(std::string_view text) {
    const std::size_t code = text.starts_with("[json.exception.") ? text.find("] ") : std::string_view::npos;
    if (code != std::string_view::npos) text.remove_prefix(code + 2);
    if (text.size() > MaxReasonBytes) return std::string(text.substr(0, MaxReasonBytes)) + "...";
    return std::string(text);
}

// True when no array or object lies more than maxDepth deep. Exact up to the
// first syntax error, past which the parser stops anyway, so a text it passes
// never needs the parser's own depth check.
bool WithinDepth(std::string_view bytes, std::size_t maxDepth) {
    std::size_t depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return false;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return true;
}

// Reads the JSON the game and its tools write, several times faster than the
// general parser and into the same value. Whatever it might read differently
// (\\u escapes, a byte-order mark, long or unusual numbers, broken UTF-8 or
// syntax) makes it give up, and the general parser reads the text with its
// own messages. It gives up too past maxDepth, which bounds its recursion.
class PlainJson : JsonScanner {
public:
    PlainJson(std::string_view text, std::size_t maxDepth) : JsonScanner(text), maxDepth(maxDepth) {}

    bool Read(Json& out) { return Value(out) && End(); }

private:
    bool Word(std::string_view word) {
        if (text.substr(at, word.size()) != word) return false;
        at += word.size();
        return true;
    }
    bool Value(Json& out) {
        SkipSpace();
        if (at >= text.size()) return false;
        switch (text[at]) {
        case '{': return Object(out);
        case '[': return Array(out);
        case '"': {
            std::string read;
            if (!String(read)) return false;
            out = std::move(read);
            return true;
        }
        case 't': return Word("true") && (out = true, true);
        case 'f': return Word("false") && (out = false, true);
        case 'n': return Word("null") && (out = nullptr, true);
        default: return Number(out);
        }
    }
    bool Object(Json& out) {
        const Deeper deeper(depth);
        if (depth > maxDepth) return false;
        ++at;
        out = Json::object();
        if (Take('}')) return true;
        do {
            std::string key;
            if (!String(key) || !Take(':')) return false;
            // A repeated name keeps its last value, as the general parser does.
            if (!Value(out[std::move(key)])) return false;
        } while (Take(','));
        return Take('}');
    }
    bool Array(Json& out) {
        const Deeper deeper(depth);
        if (depth > maxDepth) return false;
        ++at;
        out = Json::array();
        if (Take(']')) return true;
        do {
            out.push_back(Json());
            if (!Value(out.back())) return false;
        } while (Take(','));
        return Take(']');
    }
    bool Number(Json& out) {
        JsonScanner::Number read;
        if (!ReadNumber(read)) return false;
        if (!read.whole) out = read.value;
        else if (read.negative) out = -static_cast<std::int64_t>(read.magnitude);
        else out = read.magnitude;
        return true;
    }

    // One level deeper for as long as an array or object is being read.
    struct Deeper {
        explicit Deeper(std::size_t& depth) : depth(depth) { ++depth; }
        ~Deeper() { --depth; }
        Deeper(const Deeper&) = delete;
        Deeper& operator=(const Deeper&) = delete;
        std::size_t& depth;
    };

    std::size_t maxDepth;
    std::size_t depth = 0;
};

}  // namespace

Json JsonBytes::Parse(std::string_view bytes, std::size_t maxBytes, std::string* error, std::size_t maxDepth) {
    if (bytes.size() > maxBytes) return Refuse(error, fmt::format("larger than {} bytes", maxBytes));
    // Most texts are shallow: then the parser needs no check of its own, which costs it a call per value.
    if (Json root; PlainJson(bytes, maxDepth).Read(root)) return root;
    if (WithinDepth(bytes, maxDepth)) {
        try {
            return Json::parse(bytes.begin(), bytes.end(), nullptr, true);
        } catch (const Json::exception& e) {
            return Refuse(error, "not JSON: " + Reason(e.what()));
        }
    }
    // Past the cap every value is dropped as it is read, so nothing deeper is
    // built; the parser then only checks the rest of the syntax.
    bool tooDeep = false;
    const Json::parser_callback_t depthCheck = [&tooDeep, maxDepth](int depth, Json::parse_event_t event, Json&) {
        const bool opens = event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
        if (opens && static_cast<std::size_t>(depth) >= maxDepth) tooDeep = true;
        return !tooDeep;
    };
    try {
        Json root = Json::parse(bytes.begin(), bytes.end(), depthCheck, true);
        if (!tooDeep) return root;
    } catch (const Json::exception& e) {
        if (!tooDeep) return Refuse(error, "not JSON: " + Reason(e.what()));
    }
    return Refuse(error, fmt::format("nested more than {} deep", maxDepth));
}

}  // namespace engine
