#include "services/UtmInfo.h"

#include <nlohmann/json.hpp>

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

}  // namespace

std::optional<UtmInfo> UtmInfo::Parse(std::string_view json, std::string* error) {
    if (json.size() > MaxTextBytes) {
        Fail(error, "the referrer text is " + std::to_string(json.size()) + " bytes, past " + std::to_string(MaxTextBytes));
        return std::nullopt;
    }
    // Nested values are dropped as they are read, so no deep tree is ever built.
    const nlohmann::json::parser_callback_t shallow = [](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
        return depth <= MaxDepth;
    };
    const nlohmann::json root = nlohmann::json::parse(json.begin(), json.end(), shallow, false);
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
