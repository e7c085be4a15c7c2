#pragma once
// The import of a picked audio file as an own song, the one chain the song
// list and the command line both run: the file's copy in the data folder,
// the audio load, the analysis into notes and the note file. Each caller
// shows the steps its own way and adds the stage with Adopt. The copy keeps
// a temporary name until the note file is written, and songs no stage owns
// (left by an import that was killed) are swept at the next import.
#include "content/FileExtend.h"
#include "core/StageData.h"
#include "platform/engine/Routine.h"

#include <functional>
#include <memory>
#include <string>

class StageDatas;

class OwnSongImport {
public:
    // Where an import stopped; the song list shows each kind its own way.
    enum class Failure {
        None,
        // The picker answered no path.
        NoPath,
        // The file gives no stage id, or one the catalogue already has.
        Exists,
        // The file cannot be read, copied or loaded as a song, or the song
        // folder cannot take it.
        Audio,
        // The analysis found too few notes, or the note file was not written.
        Notes,
    };

    struct Outcome {
        Failure failure = Failure::None;
        // A message box's title for Exists and Audio.
        std::string title;
        // What the player reads, in the player's words.
        std::string message;
        // The technical reason, for the log and the command line only.
        std::string detail;
        // The language keys of title and message, the message's {0} in value:
        // the song list shows them in the player's language.
        std::string titleKey;
        std::string messageKey;
        std::string value;
        // Filled on success: the stage id, the audio copy's address and the note file.
        std::string id;
        std::string address;
        std::string location;
        int notes = 0;
    };

    using AudioLoaded = std::function<void(const AudioClipPtr& clip)>;
    using Done = std::function<void(const Outcome& outcome)>;

    static constexpr std::string_view NoPathText = "Something wrong... please try again!";
    static constexpr std::string_view NotesText = "Something wrong... try another song!";
    static constexpr std::string_view ExistsTitle = "Song is exit";
    static constexpr std::string_view AudioTitle = "Cannot add this song";

    // Runs the chain on the picked path; audioLoaded hears the clip (named
    // after the file) before the analysis starts, done hears the end once.
    // A failure takes away the copy the import made.
    static engine::Routine Run(std::string picked, AudioLoaded audioLoaded, Done done);

    // The imported song as a stage of the catalogue: filled from the
    // outcome, placed after the tutorial and made current. Not saved.
    static void Adopt(StageDatas& stages, const std::shared_ptr<Velora::Data::StageData>& stage,
                      const Outcome& imported);
    // Puts the stage at catalogue position 1, after the tutorial that owns
    // index 0 (first only in an empty catalogue), and renumbers.
    static void Place(StageDatas& stages, const std::shared_ptr<Velora::Data::StageData>& stage);
    // Removes an own song's audio copy and note file from the data folder.
    static void DeleteFiles(const Velora::Data::StageData& stage);
    // Removes from the data folder's song folder the files no stage of the
    // catalogue refers to, save keepName and the copies this program is
    // making. While a save the game could not read is kept aside, only
    // temporaries go: that save may own the others. Answers how many went.
    static int SweepSongs(std::string_view keepName = {});
};
