#pragma once
// What makes one song differ from another: tempo, key, progression,
// instruments and the one-bar patterns the composer repeats and varies.
#include <cstdint>
#include <string>
#include <vector>

namespace content {

struct SongStyle {
    std::string id;
    std::string name;
    std::string description;  // no commas: the stage list has no quoting
    double bpm = 120;
    int tonic = 60;  // MIDI key of the tonic in the bass octave above it
    bool minor = false;
    std::vector<int> progression;  // scale degree (0-6) of each bar's chord, looped
    int leadProgram = 0;
    int bassProgram = 33;
    int padProgram = -1;  // -1: no chord voice
    int drumKit = 0;
    int accentProgram = 9;  // glockenspiel; -1: no accent voice
    int accentVelocity = 90;
    // One bar of sixteenths each: 'x' hit, '.' rest.
    std::string kick;
    std::string snare;
    std::string hat;
    // One bar: 'R' root, 'F' fifth, 'O' octave, '-' hold, '.' rest.
    std::string bass;
    // Melody rhythm cells of one bar: 'x' onset, '-' hold, '.' rest.
    std::vector<std::string> rhythmsA;
    std::vector<std::string> rhythmsB;
    int sections = 4;  // eight-bar sections after the two-bar intro
    std::uint32_t seed = 1;
    double mixGain = 0.5;  // synthesiser gain that keeps the loudest peak below full scale
};

}  // namespace content
