#pragma once
// Whether a loaded song lasts to its notes: the check a load makes before the
// level is built (a download cut short, a packaged file cut short) and the
// content check makes for every track. A cut MP3 may keep the length header
// of the whole file, and a clip then claims the whole length while only its
// first seconds are heard: a packaged song is measured by its file.
#include "content/NoteData.h"
#include "platform/audio/AudioClip.h"

#include <string>

class SongLength {
public:
    // A measured song may fall this much short of its notes and the level's
    // end: its length is counted in whole MP3 frames of about 26 ms.
    static constexpr double Tolerance = 0.1;

    // The packaged file a song load takes for the track's fileId and urlMp3
    // (the music loader's own choice), or "" when it takes no packaged file.
    static std::string PackagedFile(const std::string& fileId, const std::string& urlMp3);
    // The seconds the clip is heard: its length, or less when its file (if
    // any) holds fewer MP3 frames than its header stated.
    static double Heard(const engine::AudioClip& clip, const std::string& file);
    // The last note's time; 0 without notes.
    static double LastNote(const NoteList& notes);
    // The length a song of these notes needs: the run goes on past the last note.
    static double Needed(const NoteList& notes);
    // Why a song heard for `heard` seconds cannot carry the notes, or "" when
    // it can; song names the song in the text.
    static std::string TooShort(double heard, const NoteList& notes, const std::string& song);
};
