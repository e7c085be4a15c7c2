/*
 * Gives an analytics value its text form and finds a value by name in a parameter list.
 */
#include "services/AnalyticsValue.h"

#include <fmt/format.h>

#include <algorithm>
#include <type_traits>

std::string ToText(const AnalyticsValue& value) {
    return std::visit(
        [](const auto& held) -> std::string {
            using T = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<T, std::string>) return held;
            else if constexpr (std::is_same_v<T, bool>) return held ? "true" : "false";
            else return fmt::format("{}", held);
        },
        value);
}

const AnalyticsValue* FindParam(const AnalyticsParams& parameters, const std::string& key) {
    // The first match wins where a key was added twice.
    const auto found = std::find_if(parameters.begin(), parameters.end(),
                                    [&key](const auto& entry) { return entry.first == key; });
    // The pointer reaches into the caller's list, so changing that list can invalidate it.
    return found == parameters.end() ? nullptr : &found->second;
}
