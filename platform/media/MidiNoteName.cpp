/*
 * Converts between key numbers and sharp-only note names through one table of twelve pitches. The
 * reverse direction parses pitch and octave, then formats the resulting key again and compares, so
 * it accepts exactly the spellings that MidiNoteName produces.
 */
#include "platform/media/MidiNoteName.h"

#include <array>
#include <charconv>

namespace engine {
namespace {

constexpr std::array<std::string_view, 12> kPitchNames = {
    "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

int PitchClassFromName(std::string_view pitch) {
    for (std::size_t i = 0; i < kPitchNames.size(); ++i) {
        if (kPitchNames[i] == pitch) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

std::string MidiNoteName(int key) {
    if (key < 0 || key > 127) return "";
    // Key 61 gives 61 % 12 = 1, "C#", and octave 61 / 12 - 1 = 4.
    return std::string(kPitchNames[key % 12]) + std::to_string(key / 12 - 1);
}

int MidiKeyFromName(std::string_view name) {
    const std::size_t pitchLength = name.size() >= 2 && name[1] == '#' ? 2 : 1;
    if (name.size() <= pitchLength) return -1;
    const int pitch = PitchClassFromName(name.substr(0, pitchLength));
    if (pitch < 0) return -1;

    const std::string_view octaveText = name.substr(pitchLength);
    int octave = 0;
    const auto [end, error] = std::from_chars(octaveText.data(), octaveText.data() + octaveText.size(), octave);
    if (error != std::errc() || end != octaveText.data() + octaveText.size()) return -1;
    // Bounds the octave before it is multiplied, so a huge number cannot overflow the key.
    if (octave < -1 || octave > 9) return -1;

    // "C#5" gives 6 * 12 + 1 = 73; "G#9" gives 128 and is refused below.
    const int key = (octave + 1) * 12 + pitch;
    // The round trip rejects spellings such as "C-0" or "C05" that parse but
    // are not names this module ever writes.
    return key <= 127 && MidiNoteName(key) == name ? key : -1;
}

}  // namespace engine
