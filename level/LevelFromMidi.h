#pragma once

#include "core/LevelMode.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// A note file to a level file, as the game builds a stage without one: the
// notes loaded as for a stage, the level generated, the map written.
class LevelFromMidi {
public:
    // The same id always gives the same seed, so a stage always looks the same.
    static std::uint32_t SeedFromFileId(std::string_view fileId);
    // The mode a file id ends in ("song_Medium"); none when it names none.
    static std::optional<LevelMode> ModeFromFileId(std::string_view fileId);
    // False with a message when the bytes give no level. The track's mode
    // shapes the level as it does in play (fair dodges where the tuning
    // names it); without one no mode's rule applies.
    static bool Build(std::span<const std::uint8_t> midiBytes, std::uint32_t seed, std::string& levelText,
                      std::string& error, std::optional<LevelMode> mode = std::nullopt);
};
