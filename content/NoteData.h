#pragma once
#include "content/NoteType.h"

#include <memory>
#include <string>
#include <vector>

// One note of a song. Lists hold shared notes because the combos and the
// level records point at the same notes the list holds (the combo rule
// retypes them in place).
struct NoteData {
    NoteData() = default;
    NoteData(const NoteData&) = default;
    NoteData(NoteData&&) = default;
    NoteData& operator=(const NoteData&) = default;
    NoteData& operator=(NoteData&&) = default;
    // Base of the level's segment and note records.
    virtual ~NoteData() = default;

    // Notes struck at the same moment share one index.
    int index = 0;
    // Seconds from the start of the song.
    float atTime = 0;
    int noteKey = 0;
    std::string noteName;
    NoteType noteType = NoteType::START;
    NoteType noteNextType = NoteType::START;
    float deltaTimeWithPrev = 0;
    // 0 for the last instant.
    float deltaTimeWithNext = 0;
    // MIDI notes: length in ticks.
    float duration = 0;
    // MIDI notes: length in seconds.
    float durationTime = 0;

    // One line for logs.
    std::string ToString() const;
};

using NoteDataPtr = std::shared_ptr<NoteData>;
using NoteList = std::vector<NoteDataPtr>;

// A note's first run of the song's combos and that run's class, kept by the
// note's place in its list; no run for a note outside every run.
struct NoteComboPlace {
    const NoteList* run = nullptr;
    int noteType = -1;
};
