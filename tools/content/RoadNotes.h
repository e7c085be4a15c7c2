#pragma once
// Picks the road notes of one density step from a song's cues and writes
// them as a note file: keys 72-76 in a track of their own, or chart tabs.
#include "platform/media/ChartFile.h"
#include "platform/media/ChartWriter.h"
#include "platform/media/MidiWriter.h"
#include "tools/content/SongModel.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace content {

constexpr int FirstRoadKey = 72;  // "C5"
constexpr int TicksPerStep = 120;

// The sparse steps read a rhythm of their own, one bar at a time on the
// eighth-note grid ('x' keeps the cue there, when the song has one; '.'
// rests): a single repeated gap would lay the whole road as one cross jump
// in one lane. Sixteen bars from the end of the two-bar intro, a verse and a
// chorus, so the road repeats when the tune does; bars 1-2 return as 5-6 and
// every eighth bar breathes before the next phrase.
struct SparseRhythm {
    std::array<const char*, 16> bars;
};

// Easy: beats only, gaps of one to four beats.
constexpr SparseRhythm EasyRhythm = {{
    "x...x...", "x.x...x.", "x.....x.", "x.x.x...", "x...x...", "x.x...x.", "x...x.x.", "x.......",
    "x.x.x...", "x...x.x.", "x.....x.", "x.x.....", "x.x.x...", "x...x.x.", "x...x...", "x.......",
}};

// Medium: most beats, now and then an offbeat melody note between two.
constexpr SparseRhythm MediumRhythm = {{
    "x.x.x...", "x.xxx...", "x...x.x.", "x.x.xx..", "x.x.x...", "x.xxx...", "x.x..xx.", "x...x...",
    "x.x.x.x.", "x..xx.x.", "x.x...x.", "x.xx..x.", "x.x.x.x.", "x..xx.x.", "x.x.xx..", "x...x...",
}};

inline bool KeptBy(const SparseRhythm& rhythm, int step) {
    const int bar = step / StepsPerBar - IntroBars;
    const int cycle = static_cast<int>(rhythm.bars.size());
    const auto index = static_cast<std::size_t>(((bar % cycle) + cycle) % cycle);
    const int slot = (step % StepsPerBar) / 2;
    return step % 2 == 0 && rhythm.bars[index][slot] == 'x';
}

inline std::vector<RoadCue> RoadCuesAt(const Song& song, int density) {
    std::vector<RoadCue> picked;
    const int clamped = std::clamp(density, 0, 4);
    for (const RoadCue& cue : song.cues) {
        const int weight = static_cast<int>(cue.weight);
        bool keep = weight >= 4 - clamped;
        // Step 0 keeps only the first beat of each bar.
        if (clamped == 0) keep = cue.step % StepsPerBar == 0 && weight == 3;
        // Both keep to cues that Hard has too: an offbeat drum is left out
        // of every mode below Expert.
        if (clamped == 1) keep = cue.weight >= CueWeight::Beat && KeptBy(EasyRhythm, cue.step);
        if (clamped == 2) keep = cue.weight >= CueWeight::Offbeat && KeptBy(MediumRhythm, cue.step);
        if (keep) picked.push_back(cue);
    }
    return picked;
}

inline std::vector<std::uint8_t> RoadMidi(const Song& song, int density) {
    engine::MidiWriter writer;
    writer.AddTempo(0, song.UsPerQuarter());
    const int track = writer.AddTrack("Road");
    const std::vector<RoadCue> cues = RoadCuesAt(song, density);
    for (std::size_t i = 0; i < cues.size(); ++i) {
        const int next = i + 1 < cues.size() ? cues[i + 1].step : cues[i].step + StepsPerBeat;
        const int length = std::clamp(next - cues[i].step, 1, StepsPerBeat);
        writer.AddNote(track, 0, FirstRoadKey + cues[i].lane, 100, std::int64_t{cues[i].step} * TicksPerStep,
                       std::int64_t{length} * TicksPerStep);
    }
    writer.SetTrackEnd(track, std::int64_t{song.steps} * TicksPerStep);
    return writer.Build();
}

// Tab t of a mode's chart holds the mode's density shifted by t - tab read,
// so the tab the stage reads is the mode itself and its neighbours are one
// step easier or harder.
inline std::vector<std::uint8_t> RoadChart(const Song& song, int density, int readTab) {
    engine::ChartFile chart;
    chart.bpm = static_cast<float>(song.bpm);
    for (int tab = 0; tab <= engine::ChartFile::MaxDifficulty; ++tab) {
        engine::ChartTab out;
        out.difficulty = tab;
        int number = 0;
        for (const RoadCue& cue : RoadCuesAt(song, density + tab - readTab)) {
            out.notes.push_back({static_cast<float>(song.StepSeconds(cue.step)), FirstRoadKey + cue.lane, number++, 0});
        }
        chart.tabs.push_back(out);
    }
    return engine::ChartWriter::Write(chart);
}

}  // namespace content
