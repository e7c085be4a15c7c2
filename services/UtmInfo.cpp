#include "services/UtmInfo.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace {

struct FieldOf {
    std::string_view key;
    std::string UtmInfo::*field;
};
constexpr FieldOf fields[] = {{"utmSource", &UtmInfo::utmSource},
                              {"utmMedium", &UtmInfo::utmMedium},
                              {"utmTerm", &UtmInfo::utmTerm},
                              {"utmContent", &UtmInfo::utmContent},
                              {"utmCampaign", &UtmInfo::utmCampaign}};

bool Fail(std::string* error, std::string reason) {
    if (error) *error = std::move(reason);
    return false;
}

// How deep objects and arrays nest, strings skipped; counted before parsing
// so that no deep tree is ever built.
int NestingDepth(std::string_view text) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (const char c : text) {
        if (inString) {
            inString = escaped || c != '"';
            escaped = !escaped && c == '\\';
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '{' || c == '[') deepest = std::max(deepest, ++depth);
        else if (c == '}' || c == ']') --depth;
    }
    return deepest;
}

}  // namespace

std::optional<UtmInfo> UtmInfo::Parse(std::string_view json, std::string* error) {
    if (json.size() > MaxTextBytes) {
        Fail(error, "the referrer text is " + std::to_string(json.size()) + " bytes, past " + std::to_string(MaxTextBytes));
        return std::nullopt;
    }
    if (NestingDepth(json) > MaxDepth) {
        Fail(error, "the referrer JSON nests deeper than " + std::to_string(MaxDepth));
        return std::nullopt;
    }
    const nlohmann::json root = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
    if (!root.is_object()) {
        Fail(error, root.is_discarded() ? "the referrer text is not JSON" : "the referrer JSON is not an object");
        return std::nullopt;
    }
    UtmInfo info;
    for (const FieldOf& entry : fields) {
        const auto found = root.find(entry.key);
        if (found == root.end() || !found->is_string()) continue;
        const std::string& value = found->get_ref<const std::string&>();
        if (value.size() <= MaxFieldBytes) info.*entry.field = value;
    }
    return info;
}
