/*
 * Keeps the song catalogue consistent with the player's save and with published lists. Saved
 * stages are merged by id, then indexes are refreshed and one selection is restored; on the way
 * out, stageSaveList joins the saved entries of the list with those set aside in removedStages.
 * Remove and TakeRemoved move a stage with progress between these two lists. Separate developer
 * routines lay out prices and log missing track files.
 */
#include "core/StageDatas.h"

#include "content/StageAddress.h"
#include "core/StageDatasExtension.h"
#include "platform/engine/Log.h"

#include <algorithm>
#include <exception>

using Velora::Data::StageData;
using Velora::Data::TrackData;

StageDatas::Entry StageDatas::Next() {
    const Entry now = Current();
    if (!now) return nullptr;
    if (const Entry next = NextUnlock(now->index)) SetCurrent(next);
    return Current();
}

void StageDatas::ResetData() {
    for (const Entry& stage : list) {
        StageData& s = *stage;
        s.totalComplete = s.totalFail = s.totalPlay = s.totalReborn = s.totalRestart = 0;
        s.totalTimePlay = 0;
        s.accurate = s.process = s.score = s.star = s.combo = s.count = s.countHit = 0;
        s.isFavorite = false;
        s.unlockBy = UnlockType::Default;
        for (const auto& track : s.trackDatas) {
            track->unlockPay = 0;
            track->star = 0;
            track->isUnlocked = false;
        }
    }
    // Stages set aside go as well, or stageSaveList would write their old progress into the save
    // again.
    removedStages.clear();
    ItemDatas::ResetData();
}

void StageDatas::UpdateCost(bool flag, std::int32_t unlock) {
    if (flag) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            // With unlock 3, positions 0 to 2 cost nothing and position 3 onward asks for one
            // video.
            const bool free = static_cast<std::int32_t>(i) < unlock;
            list[i]->unlockType = free ? UnlockType::Star : UnlockType::Ads;
            list[i]->unlockPrice = free ? 0 : 1;
        }
        return;
    }
    static constexpr UnlockType cycle[] = {UnlockType::Star, UnlockType::Ads, UnlockType::Coin};
    for (std::size_t i = 0; i < list.size(); ++i) {
        // Positions 0 to 2 are Star; from there i % 3 picks, so 3 is Star, 4 is Ads, 5 is Coin and
        // 6 is Star again.
        list[i]->unlockType = i <= 2 ? UnlockType::Star : cycle[i % 3];
        list[i]->unlockBy = UnlockType::Default;
    }
    ItemDatas::UpdateCost(unlock);
}

StageDatas::List StageDatas::stageSaveList() const {
    List saved = Filter([](const StageData& s) { return IsSaved(s); });
    // An id that is back in the list is represented by the list's entry, so a stage set aside
    // earlier does not add a second copy.
    for (const Entry& stage : removedStages) {
        if (!Find(stage->id)) saved.push_back(stage);
    }
    return saved;
}

bool StageDatas::OwnSongFilesAllowed(const StageData& stage, std::string& why) {
    if (stage.unlockType != UnlockType::Local) return true;
    for (const auto& track : stage.trackDatas) {
        if (!track) continue;
        for (const std::string* url : {&track->urlMp3, &track->urlMid, &track->urlLevel}) {
            if (!StageAddress::IsOwnSongFile(*url, why)) {
                why += ": " + *url;
                return false;
            }
        }
    }
    return true;
}

void StageDatas::ConvertToData(const List& saved) {
    Entry savedSelection;
    for (const Entry& stage : saved) {
        // The try block surrounds a single stage, so one bad entry does not cost the player the
        // rest.
        try {
            if (!stage) continue;
            if (std::string why; !OwnSongFilesAllowed(*stage, why)) {
                engine::Log::ErrorF("", "ConvertToData {}: own song refused, {}", stage->id, why);
                continue;
            }
            MergeSaved(stage);
            // Looked up again because the merge may have copied the progress into an existing
            // entry instead of using the saved object.
            const Entry merged = Find(stage->id);
            // The first selected and unlocked stage in save order wins.
            if (stage->isSelected && merged && merged->isUnlocked && !savedSelection) savedSelection = merged;
        } catch (const std::exception& e) {
            engine::Log::ErrorF("", "ConvertToData {}: {}", stage ? stage->id : std::string(), e.what());
        }
    }
    // Both steps need the finished list: merging brings in saved index values and appends stages.
    UpdateIndex();
    SelectSaved(savedSelection);
}

void StageDatas::MergeSaved(const Entry& saved) {
    const Entry stage = Find(saved->id);
    if (!stage) {
        list.push_back(saved);
        return;
    }
    StageData& s = *stage;
    const StageData& from = *saved;
    s.index = from.index;
    s.star = from.star;
    s.process = from.process;
    s.score = from.score;
    s.accurate = from.accurate;
    s.combo = from.combo;
    s.count = from.count;
    s.totalComplete = from.totalComplete;
    s.totalFail = from.totalFail;
    s.totalPass = from.totalPass;
    s.totalPlay = from.totalPlay;
    s.totalRestart = from.totalRestart;
    s.totalTimePlay = from.totalTimePlay;
    s.unlockPay = from.unlockPay;
    s.isFavorite = from.isFavorite;
    // The saved tracks replace the catalogue's as shared pointers, not copies, and must be in
    // place before SetLevelMode picks among them.
    s.trackDatas = from.trackDatas;
    // These two flags are raised but not lowered: a stage the catalogue already gives as unlocked
    // stays so when the save says otherwise.
    if (from.isUnlocked) s.isUnlocked = true;
    if (from.isSelected) s.isSelected = true;
    // A saved mode without a saved track falls back to Easy.
    s.SetLevelMode(from.getTrack(from.levelMode()) ? from.levelMode() : LevelMode::Easy);
}

// Pass a pointer kept outside the list: a reference to the list's own element would no longer name
// this stage after the erase, and it is still used below.
void StageDatas::Remove(const Entry& stage) {
    const auto at = std::find(list.begin(), list.end(), stage);
    if (at == list.end()) return;
    list.erase(at);
    if (current == stage) current = nullptr;
    if (!IsSaved(*stage)) return;
    // Kept for the save; a list that lists it again brings it back.
    stage->isSelected = false;
    // One entry per id is kept, the newest.
    std::erase_if(removedStages, [&stage](const Entry& kept) { return kept->id == stage->id; });
    removedStages.push_back(stage);
}

StageDatas::Entry StageDatas::TakeRemoved(std::string_view id) {
    const auto at = std::find_if(removedStages.begin(), removedStages.end(),
                                 [id](const Entry& kept) { return kept->id == id; });
    if (at == removedStages.end()) return nullptr;
    Entry stage = *at;
    removedStages.erase(at);
    return stage;
}

void StageDatas::ValidateData() {
    engine::Log::Info("", "Start Validate data!");
    for (const Entry& stage : list) {
        if (!stage || stage->id.empty()) continue;
        try {
            ValidateStage(*stage);
        } catch (const std::exception& e) {
            engine::Log::ErrorF("", "Validate {}: {}", stage->id, e.what());
        }
    }
}

namespace {

bool HasHttp(const std::string& url) { return url.find("http") != std::string::npos; }
bool HasSlash(const std::string& url) { return url.find('/') != std::string::npos; }

void Require(bool ok, const std::string& what) {
    if (!ok) engine::Log::Error("", what + " not found! Please fix!");
}

// Handles an address in three forms: empty means a packaged file named after stage and mode, such
// as "song12_Easy"; text without a slash is itself a packaged name; with a slash it must contain
// "http". Failures are logged and the checks go on. As a side effect the track's name becomes its
// mode name.
void ValidateTrack(TrackData& track, const StageData& stage) {
    track.name = std::string(ToString(track.levelMode()));
    const std::string fileId = stage.id + "_" + track.name;
    const std::string notes = stage.midiType == MidiType::Default ? ".mid" : ".bin";
    if (track.urlMp3.empty()) Require(StageDatasExtension::PackagedAudioExists(fileId), "Mp3 " + fileId);
    else if (!HasSlash(track.urlMp3)) Require(StageDatasExtension::PackagedAudioExists(track.urlMp3), "Mp3 " + fileId);
    else Require(HasHttp(track.urlMp3), "Url Mp3 " + fileId);

    if (track.urlMid.empty()) Require(StageDatasExtension::PackagedExists("tracks/" + fileId + notes), "Mid " + fileId);
    else if (!HasSlash(track.urlMid)) {
        const std::string name = stage.midiType == MidiType::Default ? track.urlMid + ".mid" : fileId + ".bin";
        Require(StageDatasExtension::PackagedExists("tracks/" + name), "Mid " + fileId);
    } else Require(HasHttp(track.urlMid), "Url Mid " + fileId);

    if (track.urlLevel.empty()) Require(StageDatasExtension::PackagedLevelExists(fileId), "Csv " + fileId);
    else if (!HasSlash(track.urlLevel)) Require(StageDatasExtension::PackagedLevelExists(track.urlLevel), "Csv " + fileId);
    else Require(HasHttp(track.urlLevel), "Url Csv " + fileId);
}

}  // namespace

// Stages with tracks are checked per track. One without tracks is looked up by its bare id, and
// its idThumb is rewritten: to the id when a picture is packaged, else to empty.
void StageDatas::ValidateStage(StageData& stage) const {
    if (!stage.trackDatas.empty()) {
        for (const auto& track : stage.trackDatas) {
            if (track) ValidateTrack(*track, stage);
        }
        return;
    }
    Require(StageDatasExtension::PackagedAudioExists(stage.id), "Mp3 " + stage.id);
    Require(StageDatasExtension::PackagedExists("tracks/" + stage.id + ".mid") ||
                StageDatasExtension::PackagedExists("tracks/" + stage.id + ".bin"),
            "Mid " + stage.id);
    stage.idThumb = StageDatasExtension::PackagedPictureExists(stage.id) ? stage.id : std::string();
}
