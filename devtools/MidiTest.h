#pragma once
// Converts a MIDI file from disk into the game's note list, to try the
// conversion settings on a file before it becomes content.
#include "content/NoteData.h"
#include "platform/engine/Component.h"
#include "platform/media/MidiFile.h"

#include <optional>
#include <string>

class MidiTest : public engine::Component {
public:
    static constexpr int defaultBPM = 120;

    std::string filePath;
    float skipMinDeltaTime = 0.1f;
    float skipStartTime = 1.0f;
    bool isMultiNotes = false;
    int BPM = 0;
    std::optional<engine::MidiFile> midiFile;
    NoteList notes;

    // Empty when the file does not read as a MIDI file.
    const NoteList& GetNotes(const std::string& path, float minDeltaTime, float startTime);
    NoteList ToNoteData(const engine::MidiFile& file, float minDeltaTime, float startTime);
    void IsMultiNotes(const NoteList& list);
};
