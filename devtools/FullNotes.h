#pragma once
// The developer's dump of an analysed song: every beat, strong onset,
// long chroma note and volume frame as a note list, each list thinned to a
// sixteenth of the song's tempo, written to the console.
#include "platform/media/AudioAnalysisResult.h"

#include <string>
#include <vector>

class FullNotes {
public:
    static constexpr float DefaultTempo = 120.0f;
    static constexpr float DefaultGap = 0.125f;

    struct Note {
        int index = 0;
        float atTime = 0.0f;
        int noteKey = 0;
        float duration = 0.0f;
    };
    struct List {
        std::string kind;
        std::vector<Note> notes;
    };
    struct Dump {
        float tempo = DefaultTempo;
        // The smallest gap between two notes of a list.
        float minGap = DefaultGap;
        std::vector<List> lists;
        std::vector<std::string> lines;
    };

    // One list per beat, onset, chroma and volume track, in that order.
    static Dump Make(const engine::AudioAnalysisResult& result, const std::string& clipName);
    // The console line of one list: the clip's name, the kind, the count, then a line per note.
    static std::string ListLine(const std::string& clipName, const List& list);
};
