#pragma once
#include "content/NoteData.h"
#include "content/NoteType.h"

#include <string>
#include <vector>

// Every run of one speed class in a song.
struct NoteComboData {
    explicit NoteComboData(NoteType type) : noteType(type) {}

    // The class name without its S ("X1", "X16").
    std::string name;
    // The plain value of the class.
    NoteType noteType;
    std::vector<NoteList> combos;
    // One per run: the indexes of its notes joined by "-".
    std::vector<std::string> comboDataStrings;
};
