#pragma once
#include "core/ItemData.h"
#include "core/LevelMode.h"
#include "core/Location.h"
#include "core/MidiType.h"
#include "core/PlayType.h"
#include "core/TrackData.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class SaveSerializer;

namespace Velora::Data {

// One song with one track per playable mode. Its current track follows
// levelMode; location, playType and the cached track are never saved.
struct StageData : ItemData {
    static constexpr std::string_view typeName = "StageData";

    std::int32_t totalPlay = 0;
    // Best stars of the current track, 0 to 3.
    std::int32_t star = 0;
    // Best progress in whole percent.
    std::int32_t process = 0;
    std::int32_t score = 0;
    std::int32_t accurate = 0;
    std::int32_t combo = 0;
    // Seconds played on this stage.
    std::int64_t totalTimePlay = 0;
    std::int32_t totalRestart = 0;
    std::int32_t totalReborn = 0;
    std::int32_t totalPass = 0;
    std::int32_t totalFail = 0;
    std::int32_t totalComplete = 0;
    bool isFavorite = false;
    Location location = Location::Home;
    PlayType playType = PlayType::Home;
    MidiType midiType = MidiType::Default;
    std::vector<std::shared_ptr<TrackData>> trackDatas;

    // Every caller passes Easy; levelMode itself starts at Easy.
    explicit StageData(LevelMode mode = LevelMode::Easy);

    LevelMode levelMode() const { return _levelMode; }
    // A different mode re-selects the current track at once (none when the
    // stage has no track of that mode).
    void SetLevelMode(LevelMode value);
    // The first track of that mode, or null.
    std::shared_ptr<TrackData> getTrack(LevelMode mode) const;
    // The track of levelMode. The cache is dropped as soon as it is no longer
    // one of trackDatas, so replacing or trimming the list never leaves a
    // stale current track behind.
    std::shared_ptr<TrackData> track() const;
    void SetTrack(std::shared_ptr<TrackData> value) { _track = std::move(value); }

    // Base name of the current track's files: id + "_" + mode name, or the
    // bare id without a track.
    std::string fileNameById() const;
    // The last part of an address, cut before its query; the id when that is
    // empty or not a safe file name.
    std::string fileNameByUrl(std::string_view url) const;
    // Letter grade of accurate.
    std::string rank() const;

    // Letters, digits, "_", "-" and "." only and no "..": an id or cache name
    // that may become a file name.
    static bool IsSafeFileName(std::string_view name);

private:
    friend class ::SaveSerializer;

    LevelMode _levelMode = LevelMode::Easy;
    mutable std::shared_ptr<TrackData> _track;
};

}  // namespace Velora::Data
