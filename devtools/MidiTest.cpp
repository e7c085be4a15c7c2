/*
 * Reads a MIDI file from disk, parses it and runs the game's note conversion on it, keeping both
 * the parsed file and the notes on the component. GetNotes clears the earlier result first, so a
 * failed read or parse leaves an empty list and a warning in the log.
 */
#include "devtools/MidiTest.h"

#include "content/MidiHelper.h"
#include "content/MidiUtils.h"
#include "platform/engine/Log.h"
#include "platform/store/FileSystem.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <span>

namespace {
constexpr std::string_view Tag = "MidiTest";
constexpr int MultiNotesOver = 9;
}  // namespace

const NoteList& MidiTest::GetNotes(const std::string& path, float minDeltaTime, float startTime) {
    notes.clear();
    midiFile.reset();
    std::string error;
    const std::optional<std::string> bytes = engine::FileSystem::ReadAll(path, engine::MidiFile::MaxBytes, &error);
    if (!bytes) {
        engine::Log::Warning(Tag, "Cannot read " + path + ": " + error);
        return notes;
    }
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes->data());
    engine::MidiParseResult parsed = engine::MidiFile::Parse(std::span<const std::uint8_t>(data, bytes->size()));
    if (!parsed.Ok()) {
        engine::Log::Warning(Tag, path + " is not a MIDI file: " + parsed.error);
        return notes;
    }
    midiFile = std::move(parsed.file);
    notes = ToNoteData(*midiFile, minDeltaTime, startTime);
    return notes;
}

NoteList MidiTest::ToNoteData(const engine::MidiFile& file, float minDeltaTime, float startTime) {
    NoteList list;
    try {
        list = MidiUtils::ToNoteData(file, minDeltaTime, startTime);
        const double tempo = file.FirstTempoBpm();
        // The tempo is rounded down, so 128.7 gives 128; a tempo of zero or less gives defaultBPM,
        // 120.
        BPM = tempo > 0.0 ? static_cast<int>(std::floor(tempo)) : defaultBPM;
        const auto track = std::find_if(file.tracks.begin(), file.tracks.end(), [](const engine::MidiTrack& t) {
            return t.notes.size() > static_cast<std::size_t>(MidiUtils::MinNotesPerTrack);
        });
        const std::size_t read = track == file.tracks.end() ? 0 : track->notes.size();
        // One list entry is not counted as a note read from the track: 100 notes read and 81
        // entries log 20 skipped. The comparison in the log call keeps the unsigned subtraction
        // from wrapping.
        const std::size_t kept = list.empty() ? 0 : list.size() - 1;
        engine::Log::Info(Tag, fmt::format("Total notes: {} Skip notes: {}", list.size(), read > kept ? read - kept : 0));
    } catch (const std::exception& e) {
        engine::Log::Error(Tag, std::string("ToNoteData: ") + e.what());
    }
    return list;
}

void MidiTest::IsMultiNotes(const NoteList& list) { isMultiNotes = MidiHelper::CheckIsMultiNotes(list, MultiNotesOver); }
