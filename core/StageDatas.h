#pragma once
#include "core/ItemDatas.h"
#include "core/StageData.h"

#include <string>
#include <string_view>

// The song catalogue. Besides the entries it keeps the stages that a
// published list took away while they held the player's progress: they stay
// in the save and come back, progress and all, when a later list lists them
// again.
class StageDatas : public ItemDatas<Velora::Data::StageData> {
public:
    std::string fileImportPath;
    std::string fileExportPath;
    std::string fileName;
    List removedStages;

    // The first unlocked stage after the current one becomes current.
    Entry Next();
    // Clears every stage's statistics and tracks, then the catalogue reset.
    void ResetData() override;
    void ImportCSVData(const std::string&) {}
    // Developer price layout: with flag, free stars below `unlock` and one
    // video above; without, the unlock types cycle Ads, Coin, Star after the
    // first three and the price curves run.
    void UpdateCost(bool flag, std::int32_t unlock);
    // Developer check that every track's packaged files exist.
    void ValidateData();

    // The stages the save keeps: every stage unlocked or partly paid, the
    // removed ones included.
    List stageSaveList() const;
    // Merges saved stages: a known id takes the saved progress and tracks, an
    // unknown one is appended as it is. A stage that fails is logged and skipped.
    void ConvertToData(const List& saved);
    using ItemDatas::ConvertToData;

    // Moves a stage out of the catalogue, keeping it aside when it has progress.
    void Remove(const Entry& stage);
    // Takes a kept-aside stage back out of removedStages; null when there is none.
    Entry TakeRemoved(std::string_view id);

    // An own song may only point at the copies its import made in the data
    // folder; every other stage passes. False with the reason in why.
    static bool OwnSongFilesAllowed(const Velora::Data::StageData& stage, std::string& why);
    // Whether a stage is worth a place in the save.
    static bool IsSaved(const Velora::Data::StageData& stage) { return stage.isUnlocked || stage.unlockPay > 0; }

private:
    void MergeSaved(const Entry& saved);
    void ValidateStage(Velora::Data::StageData& stage) const;
};
