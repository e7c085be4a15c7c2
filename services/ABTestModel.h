#pragma once
#include "core/GameMode.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class ABTestState : std::int32_t { NONE = 0, STOP = 1, RUN = 2, FOCUS = 3 };

// The names of the tests the game knows; each value is its own name.
namespace ABName {
inline constexpr std::string_view AB_NULL = "AB_NULL";
inline constexpr std::string_view AB_REMAKE = "AB_REMAKE";
inline constexpr std::string_view AB_SONGLIST = "AB_SONGLIST";
inline constexpr std::string_view AB_GAMEMODE_SONGLIST = "AB_GAMEMODE_SONGLIST";
}  // namespace ABName

// One remotely configured A/B test; the stored choice uses the same fields.
struct ABTestModel {
    std::string abName;
    // Per option: its analytics event name, its payload and its draw weight.
    std::vector<std::string> listOptName;
    std::vector<std::string> listOptData;
    std::vector<int> percentOpt;
    // Weight in the new-user draw, a share of 100.
    int percentUser = 10;
    std::string state = "FOCUS";
    // Drawn for running tests, given by the configuration for forced ones.
    int focusOpIdx = -1;

    // By exact name, worked out once; an unknown text warns and counts as STOP.
    ABTestState State() const;

    // The seven fields as the stored choice keeps them.
    std::string ToJson() const;
    // Nothing for oversized input, bad JSON or a top level that is not an object.
    static std::optional<ABTestModel> FromJson(std::string_view text, std::string* error = nullptr);

private:
    mutable ABTestState stateValue = ABTestState::NONE;
};

// The A/B configuration: the JSON text of the remote key "remoteData".
struct ABTestsConfig {
    std::vector<ABTestModel> allABTests;

    // Nothing for oversized input, bad JSON or a top level that is not an
    // object; fields of the wrong type keep their defaults.
    static std::optional<ABTestsConfig> Parse(std::string_view text, std::string* error = nullptr);

    static constexpr std::size_t MaxBytes = 256 * 1024;
    static constexpr std::size_t MaxTests = 256;
    static constexpr std::size_t MaxOptions = 64;
};

// The payload of the song-list test: which flow the game runs and where its
// stage list is.
struct ABGamemodeSonglist {
    GameMode gameMode = GameMode::StageList;
    std::string gameStageUrl;

    // Refuses (with the reason) a text without "http", bad JSON, a gameMode
    // that is not a known game flow and an address that is not a web address.
    static std::optional<ABGamemodeSonglist> Parse(std::string_view text, std::string* error = nullptr);

    static constexpr std::size_t MaxBytes = 8 * 1024;
};
