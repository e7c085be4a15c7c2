#pragma once
// Turns note files into the typed note list: speed classes from the gaps
// around each note, then combos (runs of one class between a start and an
// end mark). The tuning values come from MidiHelper.
#include "content/FileStatus.h"
#include "content/NoteComboData.h"
#include "content/NoteComboDataTemp.h"
#include "content/NoteData.h"
#include "content/NoteType.h"
#include "platform/media/ChartFile.h"
#include "platform/media/MidiFile.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class MidiUtils {
public:
    // Where the note file was written (empty on failure) and how it went.
    using FileMidiCallback = std::function<void(const std::string& location, FileStatus status)>;

    // Plain class value (X1, X2, X4, X8 or X16) of gap dt measured in units of min.
    static NoteType GetNoteTypeByDeltaTime(float dt, float min);
    // Types the list in place. A list without any positive gap stays untyped
    // (logged as an error).
    static NoteList& UpdateNoteType(NoteList& data);
    // One typing pass for the class whose plain value is nt.
    static void UpdateForNoteType(NoteList& data, float md, NoteType nt);
    // Runs in the order they close; notes of abandoned runs go to singles.
    // Retypes the end notes of the runs it splits.
    static std::vector<NoteComboDataTemp> GetComboData(const NoteList& data, NoteList& singles);
    // One entry per class, lowest class first; empty for an empty list.
    static std::vector<NoteComboData> GetGroupComboData(const NoteList& data);

    // The first track with more than 10 notes as a typed list that starts with
    // the placeholder; empty when no track qualifies.
    static NoteList ToNoteData(const engine::MidiFile& midiFile, float skipMinDeltaTime, float skipStartTime);
    // Chart notes as a typed list; every accepted chart note is one instant.
    static NoteList ConvertNotesTo(const std::vector<engine::ChartNote>& list);

    // Writes the notes as a Standard MIDI File in the data folder, under a
    // safe form of fileName (which must end in ".mid"), and answers once, at
    // once, with its absolute path. ToNoteData reads it back to the same times
    // and names. Fewer notes than a readable track needs fail.
    static void ConvertToFileMidi(const NoteList& data, const std::string& fileName, const FileMidiCallback& result);
    // The file's bytes: a tempo track, then one track of the notes on 1 ms
    // ticks, each on the key of its name (C5 without one). The placeholder
    // and notes without a usable time are left out.
    static std::vector<std::uint8_t> ToFileMidi(const NoteList& data, int& written);
    // fileName as a name the data folder can hold, or "" when it cannot be one.
    static std::string NoteFileName(const std::string& fileName);

    // Microseconds to seconds rounded to 0.01, halves to even.
    static float MicrosecondsToTime(std::int64_t microseconds);

    static constexpr int MinNotesPerTrack = 10;

private:
    static void CloseCombo(NoteComboDataTemp& run, const NoteDataPtr& endNote,
                           std::vector<NoteComboDataTemp>& result);
};
