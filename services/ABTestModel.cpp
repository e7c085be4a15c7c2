/*
 * Turns JSON text into test models, the A/B configuration and the song-list payload, and a model
 * back into JSON. The parsers share ParseObject, which bounds the size and insists on an object,
 * but differ after that. Models are read leniently, field by field, keeping the defaults where a
 * value is absent or of the wrong type. The song-list payload is refused as a whole at its first
 * bad value.
 */
#include "services/ABTestModel.h"

#include "platform/engine/Log.h"
#include "platform/store/JsonBytes.h"

#include <nlohmann/json.hpp>

#include <array>
#include <limits>
#include <utility>

namespace {
using nlohmann::json;

void SetError(std::string* error, std::string text) {
    if (error != nullptr) *error = std::move(text);
}

// Oversized or unreadable text, or a top level that is not an object: nothing.
std::optional<json> ParseObject(std::string_view text, std::size_t maxBytes, std::string_view what,
                                std::string* error) {
    // The size is checked first, so oversized text never reaches the parser.
    if (text.size() > maxBytes) {
        SetError(error, fmt::format("{} larger than {} bytes", what, maxBytes));
        return std::nullopt;
    }
    std::string why;
    json root = engine::JsonBytes::Parse(text, maxBytes, &why);
    if (root.is_discarded() || !root.is_object()) {
        SetError(error, root.is_discarded() ? fmt::format("{}: {}", what, why) : fmt::format("{} is not a JSON object", what));
        return std::nullopt;
    }
    return root;
}

void ReadText(const json& object, const char* key, std::string& out) {
    const auto found = object.find(key);
    if (found != object.end() && found->is_string()) out = found->get<std::string>();
}

// Whole numbers that fit an int; anything else is not a number here.
std::optional<int> ToInt(const json& value) {
    // Unsigned values come first because the library's is_number_integer accepts them too, and
    // reading 2^64 - 1 as a signed 64-bit number would give -1.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return static_cast<int>(number);
        return std::nullopt;
    }
    // Floating-point values stop here, so 10.0 is refused although it is whole.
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
        // An item of another type becomes an empty text instead of being dropped, so that later
        // items keep their index and still match the names and weights of the same option.
        out.push_back(item.is_string() ? item.get<std::string>() : std::string());
    }
}

void ReadInts(const json& object, const char* key, std::vector<int>& out) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_array()) return;
    for (const json& item : *found) {
        if (out.size() >= ABTestsConfig::MaxOptions) break;
        // An unreadable weight counts as 0 and holds its place: [50, "x", 50] becomes {50, 0, 50}.
        out.push_back(ToInt(item).value_or(0));
    }
}

ABTestModel ReadModel(const json& object) {
    ABTestModel model;
    // An item that is not an object yields a model of defaults: no name, state FOCUS and option
    // -1.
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

// The enum's name table decides what counts as known, so a mode must be listed there before a
// payload can use it.
bool IsValidGameMode(int value) {
    for (const auto& [mode, name] : EnumNames<GameMode>::table) {
        if (static_cast<int>(mode) == value) return true;
    }
    return false;
}

// The match is case-sensitive and looks at the scheme alone; the rest of the address is not
// examined.
bool IsWebAddress(const std::string& text) { return text.starts_with("http://") || text.starts_with("https://"); }
}  // namespace

ABTestState ABTestModel::State() const {
    static constexpr std::array<std::pair<std::string_view, ABTestState>, 4> names = {
        {{"NONE", ABTestState::NONE}, {"STOP", ABTestState::STOP}, {"RUN", ABTestState::RUN},
         {"FOCUS", ABTestState::FOCUS}}};
    // NONE doubles as "not worked out yet", so a test whose text is "NONE" is looked up again on
    // each call. Other results are kept, and a change to state after that has no effect.
    if (stateValue != ABTestState::NONE) return stateValue;
    for (const auto& [name, value] : names) {
        if (state == name) return stateValue = value;
    }
    engine::Log::Warning("", state + " undefined");
    // Keeping STOP also means that the warning appears once per model object, though a copy made
    // before the first call warns again.
    return stateValue = ABTestState::STOP;
}

// Writes one compact line. Bytes that are not valid UTF-8 are replaced, since the library's
// default handler would throw on them.
std::string ABTestModel::ToJson() const {
    return json{{"abName", abName},           {"listOptName", listOptName}, {"listOptData", listOptData},
                {"percentOpt", percentOpt},   {"percentUser", percentUser}, {"state", state},
                {"focusOpIdx", focusOpIdx}}
        .dump(-1, ' ', false, json::error_handler_t::replace);
}

std::optional<ABTestModel> ABTestModel::FromJson(std::string_view text, std::string* error) {
    const std::optional<json> root = ParseObject(text, ABTestsConfig::MaxBytes, "A/B choice", error);
    if (!root) return std::nullopt;
    return ReadModel(*root);
}

std::optional<ABTestsConfig> ABTestsConfig::Parse(std::string_view text, std::string* error) {
    const std::optional<json> root = ParseObject(text, MaxBytes, "A/B configuration", error);
    if (!root) return std::nullopt;
    ABTestsConfig config;
    const auto tests = root->find("allABTests");
    // A missing or mistyped list is an empty configuration, not a failure, so error stays
    // untouched.
    if (tests == root->end() || !tests->is_array()) return config;
    for (const json& item : *tests) {
        if (config.allABTests.size() >= MaxTests) break;
        config.allABTests.push_back(ReadModel(item));
    }
    return config;
}

std::optional<ABGamemodeSonglist> ABGamemodeSonglist::Parse(std::string_view text, std::string* error) {
    // A cheap test before parsing: a text without "http" anywhere cannot hold an address that
    // passes IsWebAddress.
    if (text.find("http") == std::string_view::npos) {
        SetError(error, "song-list payload names no web address");
        return std::nullopt;
    }
    const std::optional<json> root = ParseObject(text, MaxBytes, "song-list payload", error);
    if (!root) return std::nullopt;
    ABGamemodeSonglist payload;
    const auto mode = root->find("gameMode");
    // An absent gameMode counts as 0 and must still pass the table check, while one that is
    // present but not a whole number is refused.
    const std::optional<int> modeValue = mode == root->end() ? std::optional<int>(0) : ToInt(*mode);
    if (!modeValue || !IsValidGameMode(*modeValue)) {
        SetError(error, "song-list payload: gameMode is not a game flow");
        return std::nullopt;
    }
    payload.gameMode = static_cast<GameMode>(*modeValue);
    const auto url = root->find("gameStageUrl");
    // The order matters: the type is checked before get, which throws on a value that is not a
    // string.
    if (url == root->end() || !url->is_string() || !IsWebAddress(url->get<std::string>())) {
        SetError(error, "song-list payload: gameStageUrl is not a web address");
        return std::nullopt;
    }
    payload.gameStageUrl = url->get<std::string>();
    return payload;
}
