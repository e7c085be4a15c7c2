/*
 * Records analytics in two files with different rules. LogEvent turns an event into one JSON
 * record and appends it, keeping nothing in memory. User properties and the user id live in a
 * shared state that is read from its file on first use and written back whole on a change. Each
 * setter checks the collection switch, loads, changes the state and stores it, then restores the
 * old value if the write failed, so memory does not run ahead of the file.
 */
#include "platform/sdk/AppServicesAnalytics.h"

#include "platform/engine/Log.h"
#include "platform/engine/Paths.h"
#include "platform/engine/StaticReset.h"
#include "platform/engine/WallClock.h"
#include "platform/sdk/JsonLines.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/FileSystem.h"
#include "platform/store/JsonBytes.h"

#include <fmt/chrono.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <charconv>
#include <optional>
#include <type_traits>

namespace sdk {
namespace {

constexpr std::string_view Tag = "Analytics";

// The properties and userId count only once loaded is true, so the methods that use them call Load
// first. The enabled switch is not kept in the file.
struct AnalyticsState {
    bool enabled = true;
    // Loaded from the file on first use.
    bool loaded = false;
    std::map<std::string, std::string> properties;
    std::string userId;
};

AnalyticsState& State() {
    static AnalyticsState state;
    return state;
}

const engine::StaticReset::Entry resetAnalytics{&AppServicesAnalytics::Reset};

// A plain cast of 0.1f gives about 0.10000000149; writing it as the shortest text "0.1" and
// reading that as a double gives 0.1. If the text cannot be made, the plain cast stands.
double Widen(float value) {
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    double wide = value;
    if (ec == std::errc()) std::from_chars(text, end, wide);
    return wide;
}

nlohmann::json ToJson(const AppServicesAnalytics::Parameter& value) {
    return std::visit(
        [](const auto& held) -> nlohmann::json {
            using T = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<T, float>) return Widen(held);
            else return held;
        },
        value);
}

std::string TimeStamp() {
    const auto now = std::chrono::time_point_cast<std::chrono::milliseconds>(engine::WallClock::Now());
    // Whole seconds keep a fraction out of %S; the milliseconds are added by hand and padded, so 7
    // ms prints as .007.
    const auto seconds = std::chrono::time_point_cast<std::chrono::seconds>(now);
    return fmt::format("{:%Y-%m-%dT%H:%M:%S}.{:03}Z", seconds, (now - seconds).count());
}

// A file that does not read leaves the properties empty; the next write replaces it.
void Load(AnalyticsState& state) {
    if (state.loaded) return;
    // Set before the read, so a bad file is reported once and not read again on each call.
    state.loaded = true;
    const std::string path = AppServicesAnalytics::UserPropertiesPath();
    if (!engine::FileSystem::Exists(path)) return;
    std::string error;
    const auto bytes = engine::AtomicFile::Read(path, AppServicesAnalytics::MaxUserPropertiesBytes, &error);
    const nlohmann::json root =
        bytes ? engine::JsonBytes::Parse(*bytes, AppServicesAnalytics::MaxUserPropertiesBytes, &error) : nlohmann::json();
    // The order matters: indexing a const JSON object by a missing key is undefined, so contains
    // comes first. A failed read arrives here as null and is refused as no object.
    if (!root.is_object() || !root.contains("properties") || !root["properties"].is_object()) {
        engine::Log::WarningF(Tag, "{} unreadable ({}), starting empty", path,
                              !bytes || root.is_discarded() ? error : "no properties record");
        return;
    }
    for (const auto& [name, value] : root["properties"].items()) {
        // A file with more entries than the limit gives only the first 256; the next successful
        // Store drops the rest from the file.
        if (state.properties.size() >= AppServicesAnalytics::MaxUserProperties) break;
        if (value.is_string()) state.properties.emplace(name, value.get<std::string>());
    }
    if (root.contains("user_id") && root["user_id"].is_string()) state.userId = root["user_id"].get<std::string>();
}

// Writes the id and the properties together, so Load must have run first, or changing one would
// wipe the other from the file.
bool Store(const AnalyticsState& state) {
    const nlohmann::json root = {{"user_id", state.userId}, {"properties", state.properties}};
    std::string error;
    // With the replace handler, text that is not valid UTF-8 gets replacement characters; the
    // default handler would throw.
    const std::string text = root.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    if (engine::AtomicFile::Write(AppServicesAnalytics::UserPropertiesPath(), text, &error)) return true;
    engine::Log::ErrorF(Tag, "user properties not written: {}", error);
    return false;
}

}  // namespace

void AppServicesAnalytics::SetCollectionEnabled(bool enabled) { State().enabled = enabled; }
bool AppServicesAnalytics::collectionEnabled() { return State().enabled; }

bool AppServicesAnalytics::LogEvent(const std::string& name, const Parameters& parameters) {
    if (!State().enabled) return false;
    // Starts as an object so that an event without parameters records {} and not null. A key given
    // twice keeps its last value.
    nlohmann::json params = nlohmann::json::object();
    for (const auto& [key, value] : parameters) params[key] = ToJson(value);
    const nlohmann::json record = {{"time", TimeStamp()}, {"name", name}, {"params", std::move(params)}};
    return JsonLines(EventsPath()).Append(record);
}

bool AppServicesAnalytics::SetUserProperty(const std::string& name, const std::string& value) {
    AnalyticsState& state = State();
    if (!state.enabled) return false;
    Load(state);
    // The limit stops new names only: with 256 set, an existing one can still change.
    if (!state.properties.contains(name) && state.properties.size() >= MaxUserProperties) {
        engine::Log::ErrorF(Tag, "user property {} refused: {} are set already", name, MaxUserProperties);
        return false;
    }
    // An unset name is nullopt, which differs from an empty string, so setting a new name to "" is
    // still written.
    const std::optional<std::string> before =
        state.properties.contains(name) ? std::optional(state.properties[name]) : std::nullopt;
    // The file holds what the state holds: an unchanged value needs no rewrite.
    if (before == value) return true;
    state.properties[name] = value;
    if (Store(state)) return true;
    // What the file does not hold was not set.
    if (before) state.properties[name] = *before;
    else state.properties.erase(name);
    return false;
}

bool AppServicesAnalytics::SetUserId(const std::string& id) {
    AnalyticsState& state = State();
    if (!state.enabled) return false;
    Load(state);
    if (state.userId == id) return true;
    // Store writes from the state, so the new id goes in first and the old one is held for a
    // failed write.
    std::string before = std::exchange(state.userId, id);
    if (Store(state)) return true;
    state.userId = std::move(before);
    return false;
}

const std::map<std::string, std::string>& AppServicesAnalytics::UserProperties() {
    Load(State());
    return State().properties;
}

const std::string& AppServicesAnalytics::UserId() {
    Load(State());
    return State().userId;
}

std::string AppServicesAnalytics::EventsPath() { return engine::Paths::persistentDataPath() + "/" + EventsFileName; }

std::string AppServicesAnalytics::UserPropertiesPath() {
    return engine::Paths::persistentDataPath() + "/" + UserPropertiesFileName;
}

// Also clears loaded and turns collection on again; the files stay, and the next use reads the
// properties back.
void AppServicesAnalytics::Reset() { State() = AnalyticsState(); }

}  // namespace sdk
