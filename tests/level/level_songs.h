#pragma once
// Small songs built in code for the level tests: typed note lists as the
// note loader makes them (placeholder first, one index per instant).
#include "content/MidiUtils.h"
#include "content/NoteData.h"
#include "level/LevelMap.h"
#include "level/LevelMaths.h"

#include <memory>
#include <string>
#include <vector>

struct SongNote {
    float time = 0.0f;
    std::string name = "C5";
    float duration = 0.0f;
};

// The placeholder takes the first note's name, as the MIDI reader gives it,
// unless the test wants it silent.
inline NoteList MakeSong(const std::vector<SongNote>& song, bool typed = true, bool namedPlaceholder = true) {
    NoteList list;
    auto placeholder = std::make_shared<NoteData>();
    placeholder->noteName = song.empty() || !namedPlaceholder ? "" : song.front().name;
    list.push_back(placeholder);
    int index = 0;
    float lastTime = -1.0f;
    for (const SongNote& n : song) {
        if (n.time != lastTime) ++index;
        auto note = std::make_shared<NoteData>();
        note->index = index;
        note->atTime = n.time;
        note->noteName = n.name;
        note->duration = n.duration;
        note->durationTime = n.duration / 96.0f;
        list.push_back(note);
        lastTime = n.time;
    }
    // Gaps between instants, shared by every note of one instant.
    std::vector<float> instantTimes{0.0f};
    for (const SongNote& n : song) {
        if (instantTimes.back() != n.time || instantTimes.size() == 1) instantTimes.push_back(n.time);
    }
    for (const NoteDataPtr& note : list) {
        const auto i = static_cast<std::size_t>(note->index);
        note->deltaTimeWithPrev = i == 0 ? 0.0f : instantTimes[i] - instantTimes[i - 1];
        note->deltaTimeWithNext = i + 1 < instantTimes.size() ? instantTimes[i + 1] - instantTimes[i] : 0.0f;
    }
    if (typed) MidiUtils::UpdateNoteType(list);
    return list;
}

// Notes at the given gaps from `start`, cycling the five lane names.
inline NoteList MakeRhythm(float start, const std::vector<float>& gaps, int repeats) {
    static const char* lanes[] = {"C5", "C#5", "D5", "D#5", "E5"};
    std::vector<SongNote> song;
    float t = start;
    int k = 0;
    for (int r = 0; r < repeats; ++r) {
        for (const float gap : gaps) {
            song.push_back({t, lanes[k++ % 5], 0.0f});
            t += gap;
        }
    }
    song.push_back({t, "C5", 0.0f});
    return MakeSong(song);
}

// Loads the packaged tuning and makes the map the working map.
inline void UseTuning() {
    LevelMaths::LoadConfigs(LevelMaths::DefaultConfigsPath());
}

inline std::unique_ptr<LevelMap> Generate(const NoteList& notes, float difficult = 1.0f, float startTime = 0.0f,
                                          bool fairDodges = false) {
    auto map = std::make_unique<LevelMap>();
    map->fairDodges = fairDodges;
    LevelMaths::workingMap = map.get();
    map->MidiAutoGenerate(notes, difficult, 8.0f, 12.0f, LevelMaths::configs._minNoteSpaceWithMinDeltaTime, 0.25f,
                          startTime);
    return map;
}
