/*
 * Reads ad settings from text such as "fill=yn,seconds=2,outcome=close". Parse cuts out the items,
 * Apply looks each key up in the Setters table, and the Read functions check and store the value.
 * Success is an empty string all the way up; otherwise the string says what the key takes, and the
 * setting keeps its former value. The first bad item ends the parse without a result.
 */
#include "platform/sdk/LocalAdSettings.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <functional>
#include <utility>

namespace sdk {
namespace {

// Longest accepted value; the texts end up in logs and on screen.
constexpr std::size_t MaxValue = 200;
// Far beyond any useful wait, short of a run that never ends.
constexpr float MaxSeconds = 3600.0f;

using Setter = std::function<std::string(LocalAdSettings&, std::string_view)>;

std::string ReadSeconds(float& into, std::string_view text) {
    float value = 0.0f;
    const auto [at, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up, so "5s" is refused. The negated comparison also turns away
    // NaN, which from_chars can read and which a plain value < 0 would let through.
    if (error != std::errc() || at != text.data() + text.size() || !(value >= 0.0f) || value > MaxSeconds)
        return "takes seconds from 0 to 3600";
    into = value;
    return {};
}

// Both bounds are included. A number too large for int comes back as an error from from_chars,
// which also takes no leading '+'.
std::string ReadInt(int& into, std::string_view text, int low, int high) {
    int value = 0;
    const auto [at, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || at != text.data() + text.size() || value < low || value > high)
        return fmt::format("takes a whole number from {} to {}", low, high);
    into = value;
    return {};
}

std::string ReadFill(std::string& into, std::string_view text) {
    if (text == "always") text = "y";
    if (text == "never") text = "n";
    // The empty test is needed because all_of holds for an empty range.
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c == 'y' || c == 'n'; }))
        return "takes always, never or a row of y and n";
    into = std::string(text);
    return {};
}

std::string ReadOutcome(LocalAdOutcome& into, std::string_view text) {
    static constexpr std::array<std::pair<std::string_view, LocalAdOutcome>, 4> names{{
        {"reward", LocalAdOutcome::RewardThenClose},
        {"close", LocalAdOutcome::CloseWithoutReward},
        {"late-reward", LocalAdOutcome::RewardAfterClose},
        {"fail", LocalAdOutcome::ShowFailure},
    }};
    // Names match exactly, including case.
    for (const auto& [name, outcome] : names) {
        if (name != text) continue;
        into = outcome;
        return {};
    }
    return "takes reward, close, late-reward or fail";
}

std::string ReadThread(bool& worker, std::string_view text) {
    if (text != "main" && text != "worker") return "takes main or worker";
    worker = text == "worker";
    return {};
}

const std::array<std::pair<std::string_view, Setter>, 11>& Setters() {
    using S = LocalAdSettings;
    // Built once, on the first call. The size must match the entries in both places: too small
    // does not compile, and too large leaves a blank name with an empty function, which throws
    // when called.
    static const std::array<std::pair<std::string_view, Setter>, 11> setters{{
        {"fill", [](S& s, std::string_view v) { return ReadFill(s.fill, v); }},
        {"inter", [](S& s, std::string_view v) { return ReadFill(s.interFill, v); }},
        {"load", [](S& s, std::string_view v) { return ReadSeconds(s.loadSeconds, v); }},
        {"seconds", [](S& s, std::string_view v) { return ReadSeconds(s.adSeconds, v); }},
        {"close", [](S& s, std::string_view v) { return ReadSeconds(s.closeSeconds, v); }},
        {"outcome", [](S& s, std::string_view v) { return ReadOutcome(s.outcome, v); }},
        {"fail-code", [](S& s, std::string_view v) { return ReadInt(s.failCode, v, -100000, 100000); }},
        {"fail-text", [](S& s, std::string_view v) { s.failText = std::string(v); return std::string(); }},
        {"init-error", [](S& s, std::string_view v) { return ReadInt(s.initFailures, v, 0, 1000); }},
        {"init-text", [](S& s, std::string_view v) { s.initText = std::string(v); return std::string(); }},
        {"thread", [](S& s, std::string_view v) { return ReadThread(s.worker, v); }},
    }};
    return setters;
}

// One "key=value"; the reason it does not read, or empty.
std::string Apply(LocalAdSettings& settings, std::string_view item) {
    // Only the first '=' splits, so "fail-text=a=b" gives the value "a=b".
    const std::size_t equals = item.find('=');
    if (equals == std::string_view::npos) return fmt::format("'{}' is not key=value", item);
    const std::string_view key = item.substr(0, equals);
    const std::string_view value = item.substr(equals + 1);
    // Tested ahead of the lookup, so the cap holds for each key, including the free texts that
    // have no check of their own.
    if (value.size() > MaxValue) return fmt::format("the value of {} is too long", key);
    for (const auto& [name, set] : Setters()) {
        if (name != key) continue;
        const std::string why = set(settings, value);
        // Puts the key in front: "load=x" answers "load takes seconds from 0 to 3600".
        return why.empty() ? why : fmt::format("{} {}", key, why);
    }
    return fmt::format("unknown key '{}'", key);
}

}  // namespace

std::optional<LocalAdSettings> LocalAdSettings::Parse(std::string_view spec, std::string* error) {
    // Starts from the defaults, which stay for keys not named; when a key is repeated, the later
    // item wins.
    LocalAdSettings settings;
    while (!spec.empty()) {
        const std::size_t comma = spec.find(',');
        const std::string_view item = spec.substr(0, comma);
        // A comma ends an item wherever it stands, so the texts cannot contain one.
        spec = comma == std::string_view::npos ? std::string_view() : spec.substr(comma + 1);
        // Doubled, leading and trailing commas are allowed, and an empty spec gives the defaults.
        if (item.empty()) continue;
        std::string why = Apply(settings, item);
        if (why.empty()) continue;
        // The error may be null, and it is written only on failure.
        if (error != nullptr) *error = std::move(why);
        return std::nullopt;
    }
    return settings;
}

}  // namespace sdk
