#pragma once
// Note lists built by hand for the typing and combo tests.
#include "content/NoteData.h"
#include "content/NoteType.h"

#include <cmath>
#include <memory>
#include <vector>

// Gaps rounded to 0.01 s as the readers round them.
inline float Gap(float from, float to) { return std::round((to - from) * 100.0f) / 100.0f; }

// A list shaped as the readers make it: the placeholder, then one note per
// time (seconds); a repeated time is a chord sharing the instant's index.
inline NoteList MakeNotes(const std::vector<float>& times) {
    NoteList notes{std::make_shared<NoteData>()};
    std::vector<NoteDataPtr> group{notes.front()};
    for (const float time : times) {
        const NoteData& last = *notes.back();
        auto note = std::make_shared<NoteData>();
        note->atTime = time;
        if (time == last.atTime) {
            note->index = last.index;
            note->deltaTimeWithPrev = last.deltaTimeWithPrev;
            group.push_back(note);
        } else {
            note->index = last.index + 1;
            note->deltaTimeWithPrev = Gap(last.atTime, time);
            for (const NoteDataPtr& member : group) member->deltaTimeWithNext = Gap(member->atTime, time);
            group = {note};
        }
        notes.push_back(note);
    }
    return notes;
}

// Notes of consecutive indexes already typed, for the combo tests.
inline NoteList MakeTyped(const std::vector<NoteType>& types, int firstIndex = 1) {
    NoteList notes;
    for (std::size_t i = 0; i < types.size(); ++i) {
        auto note = std::make_shared<NoteData>();
        note->index = firstIndex + static_cast<int>(i);
        note->noteType = types[i];
        notes.push_back(note);
    }
    return notes;
}

// A run: its S mark, `plain` plain notes, then its E mark.
inline std::vector<NoteType> RunOf(NoteType start, int plain) {
    std::vector<NoteType> types{start};
    types.insert(types.end(), static_cast<std::size_t>(plain), static_cast<NoteType>(static_cast<int>(start) + 1));
    types.push_back(static_cast<NoteType>(static_cast<int>(start) + 3));
    return types;
}

inline std::vector<NoteType> TypesOf(const NoteList& notes) {
    std::vector<NoteType> types;
    for (const NoteDataPtr& note : notes) types.push_back(note->noteType);
    return types;
}
