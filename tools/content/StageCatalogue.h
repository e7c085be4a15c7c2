#pragma once
// Writes the built-in stage catalogue: every stage with every track it
// ships, as stage records in the save's own format, which the game reads as
// its catalogue asset. The packaged stage list is the published form and
// carries only Easy and Hard; this is how Medium and Expert reach the game.
#include "core/EnumText.h"
#include "core/LevelMode.h"
#include "core/MidiType.h"
#include "core/UnlockType.h"
#include "tools/content/SongModel.h"
#include "tools/content/StagePlan.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

namespace content {

// Under the resources folder.
constexpr const char* StageCatalogueFile = "tuning/stage_datas.json";

// A name of the enumeration as the number the records store; a misspelt
// name in the plans throws, so the tool stops instead of writing it.
template <class E>
int Number(const std::string& name) {
    return static_cast<int>(ParseEnum<E>(name).value());
}

// Easy reads its files by the stage id; every other mode plays the stage's
// one recording and names its note file (and level file, when one is
// packaged) as a stage-list line names the Hard ones.
inline nlohmann::json TrackRecord(const Song& song, const TrackTerms& terms, bool levelFile) {
    const std::string fileId = song.id + "_" + terms.mode;
    const bool easy = terms.mode == "Easy";
    return {{"name", terms.mode},
            {"_levelMode", Number<LevelMode>(terms.mode)},
            {"unlockType", Number<UnlockType>(terms.unlockType)},
            {"unlockPrice", terms.unlockPrice},
            {"urlMp3", easy ? "" : song.id + "_Easy"},
            {"urlMid", easy ? "" : fileId},
            {"urlLevel", easy || !levelFile ? "" : fileId}};
}

inline nlohmann::json StageRecord(int index, const Song& song, const StagePlan& plan,
                                  const std::function<bool(const std::string&)>& levelFileExists) {
    nlohmann::json tracks = nlohmann::json::array();
    for (const TrackTerms& terms : plan.tracks) {
        tracks.push_back(TrackRecord(song, terms, levelFileExists(song.id + "_" + terms.mode)));
    }
    return {{"index", index},
            {"id", song.id},
            {"idThumb", song.id},
            {"name", song.name},
            {"description", song.description},
            {"isPublish", true},
            {"midiType", Number<MidiType>(plan.chart ? ChartMidiType : "Default")},
            {"unlockType", Number<UnlockType>(plan.unlockType)},
            {"unlockPrice", plan.unlockPrice},
            {"_levelMode", Number<LevelMode>("Easy")},
            {"trackDatas", std::move(tracks)}};
}

// The whole asset; the same songs and plans give the same bytes.
inline std::string StageCatalogueText(const std::vector<Song>& songs, const std::vector<StagePlan>& plans,
                                      const std::function<bool(const std::string&)>& levelFileExists) {
    nlohmann::json stages = nlohmann::json::array();
    for (std::size_t i = 0; i < songs.size() && i < plans.size(); ++i) {
        stages.push_back(StageRecord(static_cast<int>(i), songs[i], plans[i], levelFileExists));
    }
    const nlohmann::json root = {{"format", "velora-save"}, {"version", 1}, {"gameData", {{"stages", std::move(stages)}}}};
    return root.dump(1, '\t') + "\n";
}

}  // namespace content
