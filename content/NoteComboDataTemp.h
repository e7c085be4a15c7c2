#pragma once
#include "content/NoteData.h"
#include "content/NoteType.h"

// One run of notes while the combos are cut.
struct NoteComboDataTemp {
    explicit NoteComboDataTemp(NoteType type) : noteType(type) {}

    // The S value of the run.
    NoteType noteType;
    NoteDataPtr first;
    NoteDataPtr last;
    NoteList notes;
};
