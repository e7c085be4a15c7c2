#include "platform/store/JsonBytes.h"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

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

}  // namespace

Json JsonBytes::Parse(std::string_view bytes, std::size_t maxBytes, std::string* error, std::size_t maxDepth) {
    if (bytes.size() > maxBytes) return Refuse(error, fmt::format("larger than {} bytes", maxBytes));
    // Most texts are shallow: then the parser needs no check of its own, which costs it a call per value.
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
