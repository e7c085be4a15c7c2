#pragma once
// The one holder of the current song's notes: finds a track's note file
// (packaged, cached download or local), reads it as a Standard MIDI File or a
// chart file, types it and keeps it with its combos, tempo and chord flag for
// level building and the running level.
#include "content/FileStatus.h"
#include "content/MidiData.h"
#include "content/NoteComboData.h"
#include "content/NoteData.h"
#include "core/MidiType.h"
#include "core/StageData.h"
#include "platform/audio/AudioClip.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"
#include "platform/media/MidiFile.h"
#include "platform/engine/StaticInstance.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

class MidiHelper : public engine::Component, public engine::StaticInstance<MidiHelper> {
public:
    // Answered once: the notes with Success, or an empty list, a status and a message.
    using NotesCallback = std::function<void(const NoteList& notes, FileStatus status, const std::string& error)>;
    using MidiFileCallback = std::function<void(const engine::MidiFile* midiFile, const std::string& error)>;
    using MidiDataCallback = std::function<void(const MidiData& data)>;
    using StageList = std::vector<std::shared_ptr<Velora::Data::StageData>>;
    // The own-song analysis answers with the notes and a status.
    using ClipNotesCallback = std::function<void(NoteList notes, FileStatus status)>;

    // More instants with chords than this mark a level-design file.
    static constexpr int MultiNotesMinCount = 9;

    static constexpr float DefaultDeltaTimeSkip = 0.125f;
    static constexpr float DefaultGameBeginTime = 3.0f;
    static constexpr float DefaultMinDeltaTimeX1 = 0.3f;
    static constexpr float DefaultMaxLengthOfCombo = 15.0f;
    static constexpr float DefaultRoundingOffset = 0.3f;

    // Settings.
    float minDeltaTimeToSkip = DefaultDeltaTimeSkip;
    float gameBeginTime = DefaultGameBeginTime;
    float minDeltaTimeX1 = DefaultMinDeltaTimeX1;
    float maxLengthOfComboX1 = DefaultMaxLengthOfCombo;
    float maxLengthOfComboX2 = DefaultMaxLengthOfCombo;
    float roundingOffset = DefaultRoundingOffset;
    // Developer difficulty analysis weights.
    float totalPointScale = 0.1f;
    float comboPointScale = 0.05f;
    float pointMindelta = 50.0f;
    float pointAVGNotePerLength = 20.0f;
    float pointTotalNotes = 10.0f;
    float pointTotalCombos = 10.0f;

    // The current notes.
    float bpm = 0;
    bool isMultiNotes = false;
    NoteList noteDatas;
    std::vector<NoteComboData> noteComboDatas;
    // Made with the combos: level building asks it for every note.
    std::vector<NoteComboPlace> noteComboPlaces;

    // Filled by the developer analysis, lowest totalPoint first.
    static std::vector<MidiData> MidiLevelDatas;

    // Without an instance the settings read as their defaults and the note
    // state as empty; writes are refused with an error.
    static float DeltaTimeSkip();
    static float GameBeginTime();
    static float MaxLengthOfComboX1();
    static float MaxLengthOfComboX2();
    static float RoundingOffset();
    static float MinDeltaTimeX1();
    static void SetMinDeltaTimeX1(float value);
    static float BPM();
    static void SetBPM(float value);
    static bool IsMultiNotes();
    static void SetIsMultiNotes(bool value);
    static const NoteList& NoteDatas();
    // Also recomputes NoteComboDatas from the new list.
    static void SetNoteDatas(NoteList list);
    static const std::vector<NoteComboData>& NoteComboDatas();
    // Each note's run by its place in NoteDatas(), made when the notes are set.
    static const std::vector<NoteComboPlace>& NoteComboPlaces();
    // The same for any list and the combos made from it; groups and runs in
    // order, the first run holding a note answers for it.
    static std::vector<NoteComboPlace> ComboPlaces(const NoteList& notes, const std::vector<NoteComboData>& combos);

    // Empty fileUrl: the packaged file; "http" in it: the cached download;
    // otherwise a device path. Runs on the instance.
    static void Load(NotesCallback onDone, const std::string& fileUrl, const std::string& fileId, MidiType midiType);
    static engine::Routine DoLoadMidiResource(NotesCallback onLoad, std::string fileId, MidiType midiType);
    static engine::Routine DoLoadMidiOnline(NotesCallback onLoad, std::string fileId, std::string fileUrl,
                                            MidiType midiType);
    static engine::Routine DoLoadMidiLocal(NotesCallback onLoad, std::string urlMidi, std::string fileName,
                                           MidiType midiType);
    // Default and Local read as MIDI, the chart tabs as a chart file.
    static void GetNotesFromBytes(const NotesCallback& onLoad, std::span<const std::uint8_t> bytes, MidiType midiType);
    static void GetNotes(const NotesCallback& onDone, MidiType midiType, std::span<const std::uint8_t> data);
    static void GetNotesByCor(const NotesCallback& onDone, MidiType midiType, std::span<const std::uint8_t> data);
    // True when more than minCount instants hold several notes; stored.
    static bool CheckIsMultiNotes(const NoteList& notes, int minCount);
    // Parses MIDI bytes only.
    static void Read(const MidiFileCallback& onDone, std::span<const std::uint8_t> data);
    // Starts the analysis of a player's own audio on this component.
    static void GetNotesByClip(ClipNotesCallback onDone, std::shared_ptr<engine::AudioClip> clip);
    // File extension of a track's note file.
    static std::string NoteFileExtension(MidiType midiType);

    // Developer difficulty analysis over stages, into MidiLevelDatas.
    static void AnalysicMidi(StageList stages);
    static engine::Routine DoAnalysicMidi(StageList stages);
    static engine::Routine CaculateMidiData(std::shared_ptr<Velora::Data::StageData> stage, MidiDataCallback result);
    // The difficulty record of one note list.
    static MidiData ScoreNotes(const Velora::Data::StageData& stage, const NoteList& notes);

    static void ResetStatics();

protected:
    void OnCreated() override;

private:
    static void AnswerFromFile(const NotesCallback& onLoad, const std::vector<std::uint8_t>& bytes,
                               FileStatus status, const std::string& error, MidiType midiType);
    static std::string AnalysisTable(const std::vector<MidiData>& records);

};
