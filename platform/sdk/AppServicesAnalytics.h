#pragma once
// The stand-in analytics of the app services: every event it takes is
// appended to "analytics.jsonl" in the data folder (name, time, typed
// parameters), the user properties and the analytics user id are kept in
// "user_properties.json" (replaced whole on each change). A write that
// fails answers false: nothing is reported as sent that was not recorded.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace sdk {

class AppServicesAnalytics {
public:
    // Float values are widened through their shortest text, so 0.1f records as 0.1.
    using Parameter = std::variant<std::int64_t, float, double, bool, std::string>;
    using Parameters = std::vector<std::pair<std::string, Parameter>>;

    // On unless switched off; while off nothing is recorded.
    static void SetCollectionEnabled(bool enabled);
    static bool collectionEnabled();

    static bool LogEvent(const std::string& name, const Parameters& parameters);
    static bool SetUserProperty(const std::string& name, const std::string& value);
    static bool SetUserId(const std::string& id);

    // What the file holds (read from it on first use).
    static const std::map<std::string, std::string>& UserProperties();
    static const std::string& UserId();

    static std::string EventsPath();
    static std::string UserPropertiesPath();
    static void Reset();

    static constexpr const char* EventsFileName = "analytics.jsonl";
    static constexpr const char* UserPropertiesFileName = "user_properties.json";
    static constexpr std::size_t MaxUserPropertiesBytes = 256 * 1024;
    static constexpr std::size_t MaxUserProperties = 256;
};

}  // namespace sdk
