#pragma once
// Whether a loaded song lasts to its notes: the check a load makes before the
// level is built (a download cut short, a packaged file cut short) and the
// content check makes for every track. A cut MP3 may keep the length header
// of the whole file, and its clip then claims the whole length while only its
// first seconds are heard: a packaged song is measured by its file.
#include "content/NoteData.h"
#include "platform/audio/AudioClip.h"

#include <string>

class SongLength {
public:
    // A measured song may fall this much short of its notes and the level's
    // end: its file is counted in whole MP3 frames of about 26 ms.
    static constexpr double Tolerance = 0.1;

    // Why the clip loaded for a track's fileId and urlMp3 cannot carry the
    // notes to the level's end (also logged, with the file measured), or ""
    // when it can.
    static std::string Check(const engine::AudioClip& clip, const std::string& fileId, const std::string& urlMp3,
                             const NoteList& notes);
};
