#pragma once
#include "content/NoteComboData.h"
#include "content/NoteData.h"

#include <string>
#include <vector>

// Difficulty record of one stage, made by the developer analysis.
struct MidiData {
    int index = 0;
    std::string id;
    // Rank after sorting by totalPoint.
    int level = 0;
    NoteList noteDatas;
    std::vector<NoteComboData> noteComboDatas;
    float totalPoint = 0;
    float totalTime = 0;
    float totalNote = 0;
    float minDeltaTime = 0;
    float minDeltaTimePoint = 0;
    std::string log;

    // Notes per second.
    float avgNotePerLength() const { return totalNote / totalTime; }
};
