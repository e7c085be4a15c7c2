#pragma once
// Writes the packaged stage list in the game's CSV layout: the published
// form of the catalogue, which carries the Easy and Hard tracks only. A Hard
// track is listed only once its level file is packaged: the list format
// needs all three Hard addresses, and a named level file that is missing
// fails the load.
#include "tools/content/SongModel.h"
#include "tools/content/StagePlan.h"

#include <string>
#include <vector>

namespace content {

inline std::string StageListLine(int index, const Song& song, const StagePlan& plan, bool withHard) {
    std::string line = std::to_string(index) + "," + song.id + "," + song.name + "," + song.description + ",True," +
                       (plan.chart ? ChartMidiType : "Default") + "," + std::to_string(plan.unlockPrice) + "," +
                       plan.unlockType + ",,,,";
    if (withHard) {
        // The Hard track plays the stage's one recording.
        const TrackTerms hard = plan.Terms("Hard");
        line += "," + std::to_string(hard.unlockPrice) + "," + hard.unlockType + "," + song.id + "_Easy," + song.id +
                "_Hard," + song.id + "_Hard";
    }
    return line;
}

inline std::string StageListHeader() {
    return "index,id,name,description,publish,midiType,unlockPrice,unlockType,urlMp3,urlMid,urlLevel,urlThumb,";
}

}  // namespace content
