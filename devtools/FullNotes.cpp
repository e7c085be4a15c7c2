/*
 * Turns an audio analysis into thinned note lists and the text lines that print them. Make handles
 * the beats first, because their tempo sets the gap that Keep applies to the lists of all four
 * tracks. An empty track adds neither a list nor a summary line. The summary lines come first in
 * the output, followed by one block per list from ListLine.
 */
#include "devtools/FullNotes.h"

#include <fmt/format.h>

#include <cmath>
#include <numeric>

namespace {
constexpr int OnsetKey = 9;
constexpr int VolumeKey = 99;
constexpr float OnsetShare = 0.75f;
constexpr float ChromaShare = 0.25f;
constexpr float SixteenthOfBeat = 0.25f;

// Times to three decimals, as the dump prints them.
float Milli(float time) { return std::round(time * 1000.0f) / 1000.0f; }

// The last field holds whatever measures the source: a length for beats and chroma notes, but the
// strength for onsets and the rms for volume.
struct Candidate {
    float time;
    int key;
    float duration;
};

// Later than 0 and at least the gap after the last note kept.
void Keep(FullNotes::List& list, const Candidate& c, float gap) {
    // Rounded before the test, so the gap is measured between the times that get printed.
    const float time = Milli(c.time);
    if (time <= 0.0f) return;
    // The gap also counts from 0 for the first note. With a gap of 0.125, times 0.1, 0.2, 0.3 and
    // 0.35 keep 0.2 and 0.35; a time earlier than the last kept one is dropped too.
    const float last = list.notes.empty() ? 0.0f : list.notes.back().atTime;
    if (time - last < gap) return;
    list.notes.push_back({static_cast<int>(list.notes.size()), time, c.key, c.duration});
}

template <class T, class F>
float Average(const std::vector<T>& items, F value) {
    if (items.empty()) return 0.0f;
    const float sum = std::accumulate(items.begin(), items.end(), 0.0f, [&](float s, const T& item) { return s + value(item); });
    return sum / static_cast<float>(items.size());
}
}  // namespace

FullNotes::Dump FullNotes::Make(const engine::AudioAnalysisResult& result, const std::string& clipName) {
    Dump dump;
    if (!result.beats.empty()) {
        const float tempo = std::floor(Average(result.beats, [](const auto& b) { return b.tempo; }));
        // No tempo found: the gap keeps its default instead of dividing by zero.
        if (tempo > 0.0f) {
            dump.tempo = tempo;
            // A quarter of a beat: tempo 120 gives 60 / 120 * 0.25 = 0.125 seconds, the same as
            // the default gap.
            dump.minGap = 60.0f / tempo * SixteenthOfBeat;
        }
        // The count here is of the analysed beats; the list line gives the count after thinning.
        dump.lines.push_back(fmt::format("Beat BPM: {:05.2f} totalNotes {} SPQNPer4: {:06.3f}", tempo, result.beats.size(),
                                         dump.minGap));
        List beats{"beatList", {}};
        for (const auto& beat : result.beats) Keep(beats, {beat.time, 0, beat.length}, dump.minGap);
        dump.lists.push_back(std::move(beats));
    }
    if (!result.onsets.empty()) {
        const float strength = Average(result.onsets, [](const auto& o) { return o.strength; });
        dump.lines.push_back(fmt::format("Onset avgStrength: {:05.2f} totalNotes {} firstNote: {:06.3f}", strength,
                                         result.onsets.size(), result.onsets.front().time));
        List onsets{"onsetList", {}};
        // Only onsets stronger than three quarters of the mean pass: with a mean of 2.0, one of
        // 1.5 is left out.
        for (const auto& onset : result.onsets)
            if (onset.strength > OnsetShare * strength) Keep(onsets, {onset.time, OnsetKey, onset.strength}, dump.minGap);
        dump.lists.push_back(std::move(onsets));
    }
    if (!result.chromaNotes.empty()) {
        const float length = Average(result.chromaNotes, [](const auto& c) { return c.length; });
        dump.lines.push_back(fmt::format("Chroma avgLength: {:05.2f} totalNotes {} firstNote: {:06.3f}", length,
                                         result.chromaNotes.size(), result.chromaNotes.front().time));
        List chroma{"chromaList", {}};
        for (const auto& note : result.chromaNotes)
            if (note.length > ChromaShare * length) Keep(chroma, {note.time, note.pitchClass, note.length}, dump.minGap);
        dump.lists.push_back(std::move(chroma));
    }
    if (!result.volume.empty()) {
        const float value = Average(result.volume, [](const auto& v) { return v.rms; });
        dump.lines.push_back(fmt::format("Volume avgValue: {:05.2f} totalNotes {} firstNote: {:06.3f}", value,
                                         result.volume.size(), result.volume.front().time));
        List volume{"volumeList", {}};
        for (const auto& frame : result.volume) Keep(volume, {frame.time, VolumeKey, frame.rms}, dump.minGap);
        dump.lists.push_back(std::move(volume));
    }
    for (const List& list : dump.lists) dump.lines.push_back(ListLine(clipName, list));
    return dump;
}

std::string FullNotes::ListLine(const std::string& clipName, const List& list) {
    std::string line = fmt::format("{} {} {}", clipName, list.kind, list.notes.size());
    for (const Note& note : list.notes)
        line += fmt::format("\n{},{:06.3f},{},{}", note.index, note.atTime, note.noteKey, note.duration);
    return line;
}
