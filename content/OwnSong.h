#pragma once
// The records of a player's own song: the empty entry the song list offers,
// and the stage an import turns it into once its audio was loaded, analysed
// into notes and the notes written as its note file.
#include "content/NoteData.h"
#include "core/StageData.h"

#include <memory>
#include <string>
#include <string_view>

class OwnSong {
public:
    static constexpr std::string_view EntryName = "Play my favorite song";
    // An analysis must give more notes than this for a playable song.
    static constexpr int MinNotes = 10;
    // Where an import keeps its copy of the picked audio, inside the data folder.
    static constexpr std::string_view CopyFolder = "songs";

    // The stage id of a picked file: GetIdByPath's id made a safe file name,
    // as the save keeps only such ids. Empty when the file name has no ".".
    static std::string StageId(std::string_view pathOrUrl);
    // The empty entry: one Easy track, index 0, Local, no id, count 1, the
    // default price, and unlockPay as given (the price reached makes it free).
    static std::shared_ptr<Velora::Data::StageData> NewEntry(int unlockPay);
    // The analysed notes without those the level could not end after: later
    // than the song's length less the level's end margin (the loader refuses a
    // song whose notes run into it). The note file's reader types them anew.
    static NoteList PlayableNotes(NoteList notes, double songLength);
    // The analysed notes, the placeholder not counted.
    static int CountNotes(const NoteList& notes);
    static bool HasEnoughNotes(const NoteList& notes) { return CountNotes(notes) > MinNotes; }
    // The names the import's files get: the stage id with ".mp3" and ".mid".
    static std::string AudioFileName(std::string_view id) { return std::string(id) + ".mp3"; }
    static std::string NoteFileName(std::string_view id) { return std::string(id) + ".mid"; }
    // The entry as the imported song: name, description and the one Easy
    // track from the audio's address and the note file's location, kind
    // Local, count 0, the given id, selected.
    static void FillImported(Velora::Data::StageData& stage, const std::string& address, const std::string& location,
                             const std::string& id);
};
