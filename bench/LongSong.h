#pragma once
// Two thousand notes (or as many as asked) in a rhythm that mixes runs, jumps and fast cross jumps,
// for the benchmarks of the level and the road.
#include "content/MidiUtils.h"
#include "content/NoteData.h"

#include <memory>

inline NoteList LongSong(int count = 2000) {
    static const float gaps[] = {0.25f, 0.25f, 0.5f, 0.25f, 1.0f, 0.125f, 0.125f, 0.125f, 0.125f, 0.5f};
    static const char* lanes[] = {"C5", "C#5", "D5", "D#5", "E5"};
    NoteList list{std::make_shared<NoteData>()};
    float t = 1.0f;
    for (int i = 1; i <= count; ++i) {
        auto note = std::make_shared<NoteData>();
        note->index = i;
        note->atTime = t;
        note->noteName = lanes[i % 5];
        list.push_back(note);
        t += gaps[i % 10];
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        list[i]->deltaTimeWithPrev = i == 0 ? 0.0f : list[i]->atTime - list[i - 1]->atTime;
        list[i]->deltaTimeWithNext = i + 1 < list.size() ? list[i + 1]->atTime - list[i]->atTime : 0.0f;
    }
    MidiUtils::UpdateNoteType(list);
    return list;
}
