#pragma once
#include "core/EnumText.h"

#include <cstdint>

// Kind of a track's note file: a Standard MIDI File, a difficulty tab of a
// publisher chart file, or the player's own song.
enum class MidiType : std::int32_t {
    Default = -1,
    SupperEasy = 0,
    Easy = 1,
    Medium = 2,
    Hard = 3,
    Expert = 4,
    Local = 99,
};

template <>
struct EnumNames<MidiType> {
    static constexpr std::array<std::pair<MidiType, std::string_view>, 7> table = {{
        {MidiType::Default, "Default"},
        {MidiType::SupperEasy, "SupperEasy"},
        {MidiType::Easy, "Easy"},
        {MidiType::Medium, "Medium"},
        {MidiType::Hard, "Hard"},
        {MidiType::Expert, "Expert"},
        {MidiType::Local, "Local"},
    }};
};
