/*
 * Answers questions about one stage: which track belongs to the selected mode, what its files are
 * called and which letter its accuracy earns. The lookups share a cached track, which is checked
 * against trackDatas on use, and both file name methods fall back to the stage id.
 */
#include "core/StageData.h"

#include "platform/engine/Log.h"
#include "platform/store/FileSystem.h"

#include <algorithm>
#include <array>

namespace Velora::Data {

namespace {

struct RankStep {
    std::int32_t minAccuracy;
    const char* rank;
};
// Must stay in falling order, because rank() takes the first row reached: 87 misses 90 and stops
// at 85, giving "AAA"; below 25 no row fits.
constexpr std::array<RankStep, 8> rankTable = {{
    {100, "SSS"}, {95, "SS"}, {90, "S"}, {85, "AAA"}, {80, "AA"}, {75, "A"}, {50, "B"}, {25, "C"},
}};

}  // namespace

StageData::StageData(LevelMode mode) {
    playType = PlayType::Home;
    midiType = MidiType::Default;
    trackDatas.push_back(std::make_shared<TrackData>(mode));
}

void StageData::SetLevelMode(LevelMode value) {
    if (value == _levelMode) return;
    _levelMode = value;
    _track = getTrack(value);
}

std::shared_ptr<TrackData> StageData::getTrack(LevelMode mode) const {
    const auto found = std::find_if(trackDatas.begin(), trackDatas.end(),
                                    [mode](const auto& t) { return t && t->levelMode() == mode; });
    return found == trackDatas.end() ? nullptr : *found;
}

std::shared_ptr<TrackData> StageData::track() const {
    const bool cached = _track && std::find(trackDatas.begin(), trackDatas.end(), _track) != trackDatas.end();
    // A missing track is searched for again on the next call, so one added later is found.
    if (!cached) _track = getTrack(_levelMode);
    return _track;
}

std::string StageData::fileNameById() const {
    const std::shared_ptr<TrackData> current = track();
    if (!current) return id;
    return id + "_" + std::string(ToString(current->levelMode()));
}

std::string StageData::fileNameByUrl(std::string_view url) const {
    if (url.empty()) return id;
    std::string path(url);
    std::replace(path.begin(), path.end(), '\'', '/');
    // Without a slash find_last_of gives npos, and adding 1 wraps to 0, which keeps the whole
    // text. With the next step, "a/b/song.mp3?v=2" becomes "song.mp3".
    std::string name = path.substr(path.find_last_of('/') + 1);
    name = name.substr(0, name.find('?'));
    if (name.empty()) return id;
    if (!IsSafeFileName(name)) {
        engine::Log::WarningF("StageData", "Unsafe cache name '{}' from {}: using the id {}", name, url, id);
        return id;
    }
    return name;
}

std::string StageData::rank() const {
    for (const RankStep& step : rankTable) {
        if (accurate >= step.minAccuracy) return step.rank;
    }
    return "?";
}

bool StageData::IsSafeFileName(std::string_view name) { return !engine::FileSystem::SanitizeFileName(name).empty(); }

}  // namespace Velora::Data
