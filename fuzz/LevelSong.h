#pragma once
// The song the level targets read their files against: forty notes over
// the five lanes, a quarter second apart.
#include "content/NoteData.h"

#include <memory>

inline const NoteList& LevelSong() {
    static const NoteList notes = [] {
        NoteList list;
        static const char* lanes[] = {"C5", "C#5", "D5", "D#5", "E5"};
        for (int i = 0; i < 40; ++i) {
            auto note = std::make_shared<NoteData>();
            note->index = i;
            note->atTime = 0.25f * static_cast<float>(i);
            note->noteName = lanes[i % 5];
            note->deltaTimeWithPrev = i == 0 ? 0.0f : 0.25f;
            note->deltaTimeWithNext = i == 39 ? 0.0f : 0.25f;
            list.push_back(note);
        }
        return list;
    }();
    return notes;
}
