#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class ABTestState : std::int32_t { NONE = 0, STOP = 1, RUN = 2, FOCUS = 3 };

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

    // By exact name; an unknown text counts as STOP.
    ABTestState State() const;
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
