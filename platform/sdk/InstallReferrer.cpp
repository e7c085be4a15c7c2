/*
 * Turns the referrer query text into a URL-escaped JSON object of its utm fields. A value set in
 * code lives in one process-wide state and wins over the environment variable, which is read
 * afresh on each request while nothing is set. Pairs are split on the raw text and unescaped
 * afterwards, so an escaped '&' or '=' stays inside its value.
 */
#include "platform/sdk/InstallReferrer.h"

#include "platform/engine/StaticReset.h"
#include "platform/sdk/UrlEscape.h"

#include <nlohmann/json.hpp>

#include <cstdlib>

namespace sdk {
namespace {

struct Field {
    std::string_view key;
    std::string_view json;
};
constexpr Field fields[] = {{"utm_source", "utmSource"},
                            {"utm_medium", "utmMedium"},
                            {"utm_term", "utmTerm"},
                            {"utm_content", "utmContent"},
                            {"utm_campaign", "utmCampaign"}};

struct State {
    // Tells "set to nothing" from "never set": after SetReferrer(nullopt) the environment variable
    // is no longer asked.
    bool set = false;
    std::optional<std::string> referrer;
};

State& Current() {
    static State state;
    return state;
}

const engine::StaticReset::Entry resetReferrer{&InstallReferrer::Reset};

std::optional<std::string> Referrer() {
    State& state = Current();
    if (state.set) return state.referrer;
    const char* setting = std::getenv(InstallReferrer::Variable);
    if (setting && *setting) return std::string(setting);
    return std::nullopt;
}

}  // namespace

nlohmann::json InstallReferrer::ParseReferrer(std::string_view referrer) {
    referrer = referrer.substr(0, MaxReferrerBytes);
    nlohmann::json out = nlohmann::json::object();
    std::size_t pairs = 0;
    while (!referrer.empty() && pairs++ < MaxPairs) {
        // For "utm_source=a&x" end is 12, the pair is "utm_source=a" and "x" remains. On the last
        // pair end is npos, and substr then takes all that is left.
        const std::size_t end = referrer.find('&');
        const std::string_view pair = referrer.substr(0, end);
        referrer = end == std::string_view::npos ? std::string_view() : referrer.substr(end + 1);
        const std::size_t equals = pair.find('=');
        // A piece without '=' is skipped but has already counted towards MaxPairs.
        if (equals == std::string_view::npos) continue;
        const std::string key = UrlEscape::Unescape(pair.substr(0, equals));
        // Unknown keys fall through unnoticed; a repeated key overwrites, so its last value stays.
        for (const Field& field : fields)
            if (key == field.key) out[std::string(field.json)] = UrlEscape::Unescape(pair.substr(equals + 1));
    }
    return out;
}

std::string InstallReferrer::GetJson() {
    const std::optional<std::string> referrer = Referrer();
    if (!referrer || referrer->empty()) return {};
    return UrlEscape::Escape(ParseReferrer(*referrer).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void InstallReferrer::Test(std::string_view sample) {
    // An escaped byte takes three characters ("%26"), so three times the cap lets a fully escaped
    // sample through whole.
    SetReferrer(UrlEscape::Unescape(sample.substr(0, MaxReferrerBytes * 3)));
}

void InstallReferrer::SetReferrer(std::optional<std::string> referrer) {
    Current().set = true;
    Current().referrer = std::move(referrer);
}

void InstallReferrer::Reset() { Current() = State{}; }

}  // namespace sdk
