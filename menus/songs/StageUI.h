#pragma once
#include "core/StageData.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Toggle.h"
#include "content/FileStatus.h"
#include "platform/engine/Subscription.h"
#include "services/AdEvent.h"
#include "ui/ItemObj.h"

#include <memory>
#include <string>
#include <vector>

// One row of the song list: index, name, description, rank and accuracy,
// the best stars of the Easy and Hard tracks, the thumbnail, the new badge
// and the favourite toggle. It works out whether its stage is unlocked and
// puts the unlock terms into words (costStatus); a locked row is dimmed,
// shows a lock and its terms, and offers an unlock button instead of play.
class StageUI : public ItemObj<StageUI> {
public:
    using Stage = std::shared_ptr<Velora::Data::StageData>;

    // Template widths by screen shape: tall phones get narrower rows.
    static constexpr float TallWidth = 880.0f;
    static constexpr float LongWidth = 920.0f;

    engine::Handle<engine::Button> buttonPreviewPlay;
    engine::Handle<engine::Image> buttonPreviewProcess;
    engine::Handle<engine::Toggle> toogleFavorite;
    engine::Handle<engine::Button> buttonEdit;
    engine::Handle<engine::RectTransform> flipTransform;
    std::vector<engine::Handle<engine::RectTransform>> onBeatTransform;
    engine::Handle<engine::Button> buttonLocalSong;
    engine::Handle<engine::Text> buttonLocalSongPrice;
    engine::Handle<engine::Image> imageLocalSong;
    std::shared_ptr<engine::Sprite> spriteAddLocalSong;
    std::shared_ptr<engine::Sprite> spriteVideoLocalSong;
    engine::Handle<engine::Button> buttonDelete;
    // A locked song's button in the play button's place, its lock over the
    // thumbnail, and its unlock terms in the place of its stars.
    engine::Handle<engine::Button> buttonUnlock;
    engine::Handle<engine::GameObject> lockObject;
    engine::Handle<engine::Text> termsInfo;
    engine::Handle<engine::GameObject> marksObject;
    engine::Handle<engine::Image> starImage;
    engine::Handle<engine::Image> starImageHard;
    // Pictures for 0, 1, 2 and 3 stars.
    std::vector<std::shared_ptr<engine::Sprite>> starSpites;
    engine::Handle<engine::Image> thumbImage;
    engine::Handle<engine::Text> nameInfo;
    engine::Handle<engine::Text> descriptionInfo;
    engine::Handle<engine::Text> rankInfo;
    engine::Handle<engine::Text> perfectInfo;
    std::string costStatus;
    std::string subFontSize = "<size=16>{0}</size>";
    // The first child; the list counts the row as seen while it is active.
    engine::Handle<engine::RectTransform> content;
    Stage data;
    // The own-song import's words on its entry: what it is doing or why it
    // failed, shown in place of the description; empty when there are none.
    std::string ownSongStatus;

    void Visit(engine::FieldVisitor& v) override;

    void FillData(bool showButtons = false) override;
    bool IsSelected() const { return data && data->isSelected; }
    void SetIsSelected(bool value);
    // The row width a screen of this shape asks for; negative keeps the template's.
    static float WidthFor(float screenWidth, float screenHeight);
    // The unlock terms of a locked stage, given the player's total stars.
    static std::string CostStatus(const Velora::Data::StageData& stage, int totalStar);

    void OnPlay();
    void OnPreview();
    // Preview download progress, 0 to 1.
    void UpdateProcess(float process);
    void OnDebugModeChanged(bool isOn);
    void OnLocalSong();
    // A locked song: a video for a song that asks for videos, its terms otherwise.
    void OnUnlock();
    // Developer mode: the stage editor on this row's stage.
    void OnEdit();
    void OnFavorite(bool isOn);
    void OnDelete();
    void SetOwnSongStatus(std::string status);
    // Names the row and its controls after its song ("OwnSong" for the
    // empty entry), so that a script taps one song's buttons.
    void NameControls();
    static constexpr std::string_view EntryKey = "OwnSong";

protected:
    // Of the base's fields a song row shows the index, main and play buttons
    // and the badge; the unlock buttons are never placed on it.
    std::vector<const engine::HandleBase*> OptionalFields() const override {
        return {&imageMain,          &imageBackGround,       &buttonSelect,    &buttonSelected,
                &buttonUnlockCoin,   &buttonUnlockCoinPrice, &buttonUnlockAds, &buttonUnlockAdsPrice,
                &buttonUnlockStar,   &buttonUnlockStarPrice};
    }
    void OnFirstFrame() override;
    void OnEnabled() override;
    void OnDisabled() override;

private:
    void FillTexts(Velora::Data::StageData& stage);
    void FillStars(const Velora::Data::StageData& stage);
    void FillUnlock(Velora::Data::StageData& stage);
    void FillButtons(const Velora::Data::StageData& stage);
    void FillLock(const Velora::Data::StageData& stage);
    void WatchToUnlock();
    void OnVideoResult(AdEvent result);
    void OnPreviewLoaded(FileStatus status, const std::string& error);

    engine::NotCloned<engine::Subscription> debugToken;
    engine::NotCloned<engine::Subscription> processToken;
};
