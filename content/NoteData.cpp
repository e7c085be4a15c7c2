/*
 * Turns a note into text; the :: picks the free ToString for noteType, which the member would
 * otherwise hide.
 */
#include "content/NoteData.h"

#include <fmt/format.h>

std::string NoteData::ToString() const {
    return fmt::format("index: {} atTime: {} key: {} name: {} type: {} dtNext: {} dtPrev: {} durationTime: {}", index,
                       atTime, noteKey, noteName, ::ToString(noteType), deltaTimeWithNext, deltaTimeWithPrev,
                       durationTime);
}
