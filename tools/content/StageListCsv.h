#pragma once
// Writes the built-in stage list in the game's CSV layout. A Hard track is
// listed only once its hand-made level file is packaged: the list format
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
        line += "," + std::to_string(plan.hardUnlockPrice) + "," + plan.hardUnlockType + "," + song.id + "_Easy," +
                song.id + "_Hard," + song.id + "_Hard";
    }
    return line;
}

inline std::string StageListHeader() {
    return "index,id,name,description,publish,midiType,unlockPrice,unlockType,urlMp3,urlMid,urlLevel,urlThumb,";
}

}  // namespace content
