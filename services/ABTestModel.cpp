#include "services/ABTestModel.h"

#include <nlohmann/json.hpp>

#include <array>
#include <limits>
#include <utility>

namespace {
using nlohmann::json;

void SetError(std::string* error, std::string text) {
    if (error != nullptr) *error = std::move(text);
}

void ReadText(const json& object, const char* key, std::string& out) {
    const auto found = object.find(key);
    if (found != object.end() && found->is_string()) out = found->get<std::string>();
}

// Whole numbers that fit an int; anything else is not a number here.
std::optional<int> ToInt(const json& value) {
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return static_cast<int>(number);
        return std::nullopt;
    }
    if (!value.is_number_integer()) return std::nullopt;
    const auto number = value.get<std::int64_t>();
    if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(number);
}

void ReadInt(const json& object, const char* key, int& out) {
    const auto found = object.find(key);
    if (found == object.end()) return;
    if (const std::optional<int> value = ToInt(*found)) out = *value;
}

void ReadTexts(const json& object, const char* key, std::vector<std::string>& out) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_array()) return;
    for (const json& item : *found) {
        if (out.size() >= ABTestsConfig::MaxOptions) break;
        out.push_back(item.is_string() ? item.get<std::string>() : std::string());
    }
}

void ReadInts(const json& object, const char* key, std::vector<int>& out) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_array()) return;
    for (const json& item : *found) {
        if (out.size() >= ABTestsConfig::MaxOptions) break;
        out.push_back(ToInt(item).value_or(0));
    }
}

ABTestModel ReadModel(const json& object) {
    ABTestModel model;
    if (!object.is_object()) return model;
    ReadText(object, "abName", model.abName);
    ReadTexts(object, "listOptName", model.listOptName);
    ReadTexts(object, "listOptData", model.listOptData);
    ReadInts(object, "percentOpt", model.percentOpt);
    ReadInt(object, "percentUser", model.percentUser);
    ReadText(object, "state", model.state);
    ReadInt(object, "focusOpIdx", model.focusOpIdx);
    return model;
}
}  // namespace

ABTestState ABTestModel::State() const {
    static constexpr std::array<std::pair<std::string_view, ABTestState>, 4> names = {
        {{"NONE", ABTestState::NONE}, {"STOP", ABTestState::STOP}, {"RUN", ABTestState::RUN},
         {"FOCUS", ABTestState::FOCUS}}};
    for (const auto& [name, value] : names) {
        if (state == name) return value;
    }
    return ABTestState::STOP;
}

std::optional<ABTestsConfig> ABTestsConfig::Parse(std::string_view text, std::string* error) {
    if (text.size() > MaxBytes) {
        SetError(error, "A/B configuration larger than " + std::to_string(MaxBytes) + " bytes");
        return std::nullopt;
    }
    const json root = json::parse(text.begin(), text.end(), nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        SetError(error, "A/B configuration is not a JSON object");
        return std::nullopt;
    }
    ABTestsConfig config;
    const auto tests = root.find("allABTests");
    if (tests == root.end() || !tests->is_array()) return config;
    for (const json& item : *tests) {
        if (config.allABTests.size() >= MaxTests) break;
        config.allABTests.push_back(ReadModel(item));
    }
    return config;
}
