#pragma once
#include "core/BallData.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The built-in ball catalogue as the content tool writes it and the game
// reads it: one record per ball with its unlock terms and its look, enums by
// name. Reading is bounded; a bad record is left out and reported, a bad
// field keeps its default and is reported.
class BallDatasFile {
public:
    using Balls = std::vector<std::shared_ptr<Velora::Data::BallData>>;

    static constexpr std::string_view Format = "velora-balls";
    static constexpr int Version = 1;
    static constexpr std::size_t maxFileBytes = 256 * 1024;
    static constexpr std::size_t maxBalls = 256;
    static constexpr int maxPrice = 1000000;
    // Under the resources folder.
    static constexpr const char* Path = "tuning/ball_datas.json";

    static std::string ToText(const Balls& balls);
    // The balls in file order (at most maxBalls, ids unique and safe as file
    // names, unlock terms the shop knows); empty with the reason in error
    // when the text is not a catalogue.
    static Balls FromText(std::string_view text, std::string* error = nullptr,
                          std::vector<std::string>* problems = nullptr);
};
