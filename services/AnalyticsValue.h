#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

// A value of an analytics event parameter or of a remote-configuration
// default. float and double stay apart: the analytics service types them differently.
using AnalyticsValue = std::variant<int, std::int64_t, float, double, bool, std::string>;

// Named values in the order they were added.
using AnalyticsParams = std::vector<std::pair<std::string, AnalyticsValue>>;

// One event as it was sent.
struct AnalyticsEvent {
    std::string name;
    AnalyticsParams parameters;
};

// The value's text form ("true"/"false" for bools).
std::string ToText(const AnalyticsValue& value);
// The value of key, or nullptr.
const AnalyticsValue* FindParam(const AnalyticsParams& parameters, const std::string& key);
