/*
 * Reads the campaign fields from JSON through a table that pairs each key with a member of
 * UtmInfo. A text that is too long, does not parse or is not an object gives a reason and no
 * record, while a bad single field is only passed over.
 */
#include "services/UtmInfo.h"

#include "platform/store/JsonBytes.h"

#include <nlohmann/json.hpp>


namespace {

struct FieldOf {
    std::string_view key;
    std::string UtmInfo::*field;
};
// A new text field needs its pair here to be read.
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
    std::string why;
    const nlohmann::json root = engine::JsonBytes::Parse(json, MaxTextBytes, &why, MaxDepth);
    if (!root.is_object()) {
        // A discarded root means the parse itself failed, and only then does why hold the reason.
        Fail(error, root.is_discarded() ? "the referrer text: " + why : "the referrer JSON is not an object");
        return std::nullopt;
    }
    UtmInfo info;
    for (const FieldOf& entry : fields) {
        const auto found = root.find(entry.key);
        if (found == root.end() || !found->is_string()) continue;
        const std::string& value = found->get_ref<const std::string&>();
        // An oversized value is skipped, not cut: 512 bytes are kept, 513 leave the field empty.
        if (value.size() <= MaxFieldBytes) info.*entry.field = value;
    }
    return info;
}
