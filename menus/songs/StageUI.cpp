/*
 * Fills one song row from its StageData and turns taps on the row into playing, previewing,
 * unlocking, favouriting, editing or deleting that song. OnFirstFrame connects the controls;
 * FillData then settles the unlock state before writing texts, stars, buttons and lock, because
 * the later steps read it. The row keeps little of its own: unlock, favourite and selection flags
 * are written into the shared StageData, and a change is shown by filling the row again. Videos
 * and preview loads finish later, so their callbacks reach the row through a handle that may have
 * become empty.
 */
#include "menus/songs/StageUI.h"

#include "content/FileExtend.h"
#include "content/MusicManager.h"
#include "core/DataManager.h"
#include "core/GameConfig.h"
#include "core/GameStateManager.h"
#include "core/StageDatas.h"
#include "core/UserData.h"
#include "devtools/DebugMode.h"
#include "devtools/PopupStageEditor.h"
#include "gameplay/EnvironmentController.h"
#include "menus/songs/PopupStage.h"
#include "platform/engine/Log.h"
#include "platform/input/Screen.h"
#include "platform/ui/RectTransform.h"
#include "services/AdsManager.h"
#include "services/AnalyticsManager.h"
#include "services/CorvantaLog.h"
#include "services/LocalizedManager.h"
#include "ui/PopupMes.h"
#include "ui/Theme.h"
#include "ui/UIToast.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <string>

using Velora::Data::StageData;

namespace {

constexpr std::string_view Tag = "StageUI";
// A locked row is dimmed: its panel, name and thumbnail.
constexpr glm::vec4 OpenPanel = Theme::Color::panel;
constexpr glm::vec4 LockedPanel = Theme::Color::lockedPanel;
constexpr glm::vec4 OpenText = Theme::Color::text;
constexpr glm::vec4 LockedText = Theme::Color::textFaint;
constexpr glm::vec4 OpenTint{1.0f};
constexpr glm::vec4 LockedTint = Theme::Color::lockedTint;
constexpr const char* PreviewKey = "base_CheckingData";

// An empty handle is skipped, so callers need not know which controls the template has. The whole
// game object is switched, not just the component, and its children go with it.
template <class T>
void Show(const engine::Handle<T>& handle, bool shown) {
    if (T* component = handle.Get()) component->gameObject().SetActive(shown);
}

void SetText(const engine::Handle<engine::Text>& handle, const std::string& text) {
    if (engine::Text* label = handle.Get()) label->text = text;
}

// Words for n still to pay, by unlock type; one and many read differently.
struct Terms {
    UnlockType type;
    const char* one;
    // Its {0} is the number owed.
    const char* many;
};

// Local is absent because CostStatus answers it before it searches here. A type without an entry
// ends up with the base_PlayToUnlock text.
constexpr std::array<Terms, 3> TermsByType{{
    {UnlockType::Coin, "base_UnlockWithOneDiamond", "base_UnlockWithDiamonds"},
    {UnlockType::Ads, "base_WatchToUnlock", "base_WatchVideosToUnlock"},
    {UnlockType::Star, "base_OneStarToUnlock", "base_CollectStarsToUnlock"},
}};

}  // namespace

void StageUI::Visit(engine::FieldVisitor& v) {
    using Need = engine::FieldVisitor::Need;
    ItemObj::Visit(v);
    v("buttonPreviewPlay", buttonPreviewPlay, Need::Optional), v("buttonPreviewProcess", buttonPreviewProcess, Need::Optional);
    v("toogleFavorite", toogleFavorite), v("buttonEdit", buttonEdit, Need::Optional);
    v("flipTransform", flipTransform), v("onBeatTransform", onBeatTransform);
    v("buttonLocalSong", buttonLocalSong, Need::Optional), v("buttonLocalSongPrice", buttonLocalSongPrice, Need::Optional);
    v("imageLocalSong", imageLocalSong, Need::Optional), v("buttonDelete", buttonDelete, Need::Optional);
    v("starImage", starImage), v("starImageHard", starImageHard), v("thumbImage", thumbImage);
    v("nameInfo", nameInfo), v("descriptionInfo", descriptionInfo), v("rankInfo", rankInfo);
    v("perfectInfo", perfectInfo), v("content", content, Need::Optional);
    v("buttonUnlock", buttonUnlock, Need::Optional), v("lockObject", lockObject, Need::Optional);
    v("termsInfo", termsInfo, Need::Optional), v("marksObject", marksObject, Need::Optional);
}

// Compares height to width, tallest shape first, since a screen that passes the 2.0 test passes
// 1.8 as well. A 1080 x 2400 screen gives TallWidth (2400 >= 2160), 1080 x 2000 gives LongWidth
// (2000 >= 1944), and 1080 x 1920 gives -1. A width of zero or less also gives -1.
float StageUI::WidthFor(float screenWidth, float screenHeight) {
    if (screenWidth <= 0.0f) return -1.0f;
    if (screenHeight >= 2.0f * screenWidth) return TallWidth;
    if (screenHeight >= 1.8f * screenWidth) return LongWidth;
    return -1.0f;
}

void StageUI::OnFirstFrame() {
    const float width = WidthFor(static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height()));
    // Only the width is replaced; the height stays as the template has it.
    if (auto* rect = engine::RectTransform::Of(&gameObject()); rect != nullptr && width > 0.0f)
        rect->SetSizeDelta({width, rect->sizeDelta().y});
    // A content handle that is already set wins; a row without children leaves it empty.
    if (!content && transform().childCount() > 0) content = engine::RectTransform::Of(&transform().GetChild(0)->gameObject());
    if (engine::Button* play = buttonPlay.Get()) play->onClick.Add(*this, [this] { OnPlay(); });
    if (engine::Button* preview = buttonPreviewPlay.Get()) preview->onClick.Add(*this, [this] { OnPreview(); });
    if (engine::Button* local = buttonLocalSong.Get()) local->onClick.Add(*this, [this] { OnLocalSong(); });
    if (engine::Button* remove = buttonDelete.Get()) remove->onClick.Add(*this, [this] { OnDelete(); });
    if (engine::Button* unlock = buttonUnlock.Get()) unlock->onClick.Add(*this, [this] { OnUnlock(); });
    if (engine::Toggle* favorite = toogleFavorite.Get())
        favorite->onValueChanged.Add(*this, [this](bool isOn) { OnFavorite(isOn); });
    if (engine::Button* edit = buttonEdit.Get()) edit->onClick.Add(*this, [this] { OnEdit(); });
    // The subscription made in OnEnabled reports changes only, so the present mode is applied
    // here.
    Show(buttonEdit, DebugMode::isDebugMode);
}

// Tests the mode again instead of relying on the button being hidden.
void StageUI::OnEdit() {
    if (!data || !DebugMode::isDebugMode) return;
    AnalyticsManager::LastAction("stage_edit", data->id);
    PopupStageEditor::Show(data);
}

// The subscription lasts only while the row is enabled. A change of mode missed in between is made
// good by the next FillData, where FillButtons reads the mode afresh.
void StageUI::OnEnabled() {
    debugToken = DebugMode::OnDebugModeChanged.Add([this](bool isOn) { OnDebugModeChanged(isOn); });
}

void StageUI::OnDisabled() { debugToken.Reset(); }

void StageUI::OnDebugModeChanged(bool isOn) {
    Show(buttonEdit, isOn);
    // Leaving debug mode must not take the delete button from a song the player added. The entry
    // that has no song yet has an empty id and does lose it, as do ordinary songs.
    const bool ownSong = data && data->unlockType == UnlockType::Local && !data->id.empty();
    Show(buttonDelete, isOn || ownSong);
}

// Writes to the stage as well as to the controls: location, play type and possibly the unlock
// fields. It ignores its argument and can be repeated at will, which is how the other methods here
// refresh the row.
void StageUI::FillData(bool) {
    if (!data) return;
    // An exception ends the fill of this row alone: it is logged, and whatever was set before it
    // stays.
    try {
        StageData& stage = *data;
        stage.location = Location::Home;
        stage.playType = stage.index == 0 ? PlayType::Tutorial : PlayType::Home;
        FillUnlock(stage);
        FillTexts(stage);
        FillStars(stage);
        if (engine::GameObject* notice = noticeObj.Get()) notice->SetActive(stage.isUnlocked && stage.count == 0);
        // A notifying setter would run OnFavorite, which for an unset flag calls RemoveFavorite
        // and logs a player action that never took place.
        if (engine::Toggle* favorite = toogleFavorite.Get()) favorite->SetIsOnWithoutNotify(stage.isFavorite);
        // A thumbnail already in place is kept, so a refill does not ask for it again. A row given
        // another song therefore needs its sprite cleared first.
        if (engine::Image* thumb = thumbImage.Get(); thumb != nullptr && !thumb->sprite) {
            thumb->sprite = PopupStage::SongThumb(stage.idThumb);
            if (!thumb->sprite) thumb->sprite = PopupStage::DefaultThumb();
        }
        if (engine::Image* process = buttonPreviewProcess.Get()) process->fillAmount = 0.0f;
        // FillButtons has to come before FillLock: it shows the play button by default, and
        // FillLock then hides it on a locked row.
        FillButtons(stage);
        FillLock(stage);
        if (engine::RectTransform* flip = flipTransform.Get()) {
            glm::vec3 scale = flip->transform().localScale();
            // Rows alternate by mirroring: index 3 gives an x scale of -1, index 4 gives 1. The y
            // and z scales are kept.
            scale.x = stage.index % 2 != 0 ? -1.0f : 1.0f;
            flip->transform().SetLocalScale(scale);
        }
    } catch (const std::exception& error) {
        engine::Log::ErrorF(Tag, "{} - FillData: {}", gameObject().name(), error.what());
    }
}

// The unlock state first: the index label and the badge read it.
void StageUI::FillUnlock(StageData& stage) {
    // A price of 0 is free, and a price of 3 is met once 3 are paid. The flag is only ever raised
    // in this method, so a stage already marked as unlocked stays unlocked whatever its price
    // says.
    if (stage.unlockPrice == 0 || stage.unlockPay >= stage.unlockPrice) stage.isUnlocked = true;
    if (stage.isUnlocked) {
        costStatus.clear();
        return;
    }
    const int totalStar = DataManager::UserData().totalStar();
    // Stars are compared, not spent: a price of 20 with 22 stars leaves -2, which unlocks the
    // stage, and the total is untouched.
    if (stage.unlockType == UnlockType::Star && stage.unlockPrice - totalStar <= 0) {
        stage.isUnlocked = true;
        stage.unlockBy = UnlockType::Star;
        costStatus.clear();
        return;
    }
    // Kept on the row because FillLock shows it as the terms and OnUnlock shows it again as a
    // notice.
    costStatus = CostStatus(stage, totalStar);
}

std::string StageUI::CostStatus(const StageData& stage, int totalStar) {
    if (stage.unlockType == UnlockType::Local) return LocalizedManager::Key("base_WatchToAdd");
    // Stars count across the whole game, while the other types count what was paid towards this
    // stage. A price of 20 with 17 stars owes 3 and takes the plural text; with 19 stars it owes 1
    // and takes the singular.
    const int owed = stage.unlockPrice - (stage.unlockType == UnlockType::Star ? totalStar : stage.unlockPay);
    for (const Terms& terms : TermsByType) {
        // With nothing owed no entry fits, and the general text after the loop is used.
        if (terms.type != stage.unlockType || owed < 1) continue;
        return owed == 1 ? LocalizedManager::Key(terms.one) : LocalizedManager::Format(terms.many, {std::to_string(owed)});
    }
    return LocalizedManager::Key("base_PlayToUnlock");
}

void StageUI::FillTexts(StageData& stage) {
    // Index 0, the tutorial, shows a question mark; a locked stage shows an inverted one in place
    // of its number.
    if (stage.index == 0) SetText(index, "?");
    else SetText(index, stage.isUnlocked ? std::to_string(stage.index) : "\u00BF");
    // The own-song entry's name is the game's, shown in the player's language.
    const bool entry = stage.unlockType == UnlockType::Local && stage.id.empty();
    SetText(nameInfo, entry ? LocalizedManager::Key("base_OwnSongEntry") : stage.name);
    if (!ownSongStatus.empty() && stage.unlockType == UnlockType::Local) SetText(descriptionInfo, ownSongStatus);
    else SetText(descriptionInfo, stage.description.empty() ? LocalizedManager::Key("base_LetsMusic") : stage.description);
    // Rank and accuracy are written as a pair: if either label is missing, the other is left
    // alone.
    if (rankInfo && perfectInfo) {
        SetText(rankInfo, stage.rank());
        SetText(perfectInfo, std::to_string(stage.accurate) + "%");
    }
}

void StageUI::FillStars(const StageData& stage) {
    // Keeps the index within the pictures there are and never above 3. With four pictures 5 stars
    // show picture 3, with two pictures 3 stars show picture 1, and with none the image gets no
    // sprite.
    const auto spriteFor = [this](int star) {
        if (starSpites.empty()) return std::shared_ptr<engine::Sprite>{};
        const int last = static_cast<int>(starSpites.size()) - 1;
        return starSpites[static_cast<std::size_t>(std::clamp(star, 0, std::min(last, 3)))];
    };
    const auto easy = stage.getTrack(LevelMode::Easy);
    const auto hard = stage.getTrack(LevelMode::Hard);
    if (engine::Image* image = starImage.Get()) image->sprite = spriteFor(easy ? easy->star : 0);
    if (engine::Image* image = starImageHard.Get()) {
        image->sprite = spriteFor(hard ? hard->star : 0);
        const ::GameConfig* config = DataManager::GameConfig();
        // A missing config counts as not offering levels, so the Hard stars stay hidden.
        const bool offered = config != nullptr && config->gameShowLevelMode() != ShowGameLevelMode::None;
        image->gameObject().SetActive(offered && hard != nullptr);
    }
}

// Every song can be played; the own-song entry has its own button instead.
void StageUI::FillButtons(const StageData& stage) {
    // Starts from the state of an ordinary song and then changes what differs. Each button is set
    // on every fill, so nothing is left over from what the row showed before.
    Show(buttonPlay, true);
    Show(buttonPreviewPlay, true);
    Show(buttonLocalSong, false);
    Show(buttonDelete, false);
    for (const auto* unlock : {&buttonUnlockCoin, &buttonUnlockAds, &buttonUnlockStar}) Show(*unlock, false);
    if (stage.unlockType == UnlockType::Local) {
        SetText(buttonLocalSongPrice, LocalizedManager::Key("base_Add"));
        if (stage.id.empty()) {
            // A locked entry asks for a video before the picker opens.
            if (engine::Image* picture = imageLocalSong.Get())
                picture->sprite = stage.isUnlocked ? spriteAddLocalSong : spriteVideoLocalSong;
            Show(buttonLocalSong, true);
            Show(buttonPlay, false);
            // No song yet, nothing to listen to.
            Show(buttonPreviewPlay, false);
        } else {
            Show(buttonDelete, true);
        }
    }
    Show(buttonEdit, DebugMode::isDebugMode);
    // Comes last so that debug mode overrides the hiding above and offers delete on every row.
    if (DebugMode::isDebugMode) Show(buttonDelete, true);
}

// The own-song entry has its own button and no lock.
void StageUI::FillLock(const StageData& stage) {
    const bool locked = !stage.isUnlocked && stage.unlockType != UnlockType::Local;
    Show(buttonUnlock, locked);
    // Only hides. On an unlocked row the choice made by FillButtons must stand, since the own-song
    // entry has its play button hidden there.
    if (locked) Show(buttonPlay, false);
    if (engine::GameObject* lock = lockObject.Get()) lock->SetActive(locked);
    if (engine::GameObject* marks = marksObject.Get()) marks->SetActive(!locked);
    if (engine::Text* terms = termsInfo.Get()) {
        terms->gameObject().SetActive(locked);
        terms->text = locked ? costStatus : std::string();
    }
    if (engine::Text* name = nameInfo.Get()) name->color = locked ? LockedText : OpenText;
    if (engine::Image* thumb = thumbImage.Get()) thumb->color = locked ? LockedTint : OpenTint;
    if (engine::Button* face = button.Get())
        if (engine::Graphic* panel = face->targetGraphic.Get()) panel->color = locked ? LockedPanel : OpenPanel;
}

// Selecting also makes the stage the current one, provided the stage list exists; deselecting
// clears the flag and leaves the current stage as it is.
void StageUI::SetIsSelected(bool value) {
    if (!data) return;
    data->isSelected = value;
    if (value && DataManager::StageDatas()) DataManager::StageDatas()->SetCurrent(data);
}

void StageUI::OnPlay() {
    if (!data) return;
    AnalyticsManager::LastAction("stage_play", data->id);
    CorvantaLog::Song(SongEvent::song_click, data.get());
    PopupStage::Play(this);
}

void StageUI::OnDelete() {
    if (!data) return;
    AnalyticsManager::LastAction("stage_delete", data->id);
    PopupStage::DelLocalSong(this);
}

// Refills the row at once so the words appear; an empty status brings the description back.
void StageUI::SetOwnSongStatus(std::string status) {
    ownSongStatus = std::move(status);
    FillData(false);
}

// Uses the id at the time of the call, so it has to be called again once the row holds another
// song. An id of "abc" gives Row_abc and Play_abc.
void StageUI::NameControls() {
    const std::string key = data && !data->id.empty() ? data->id : std::string(EntryKey);
    gameObject().SetName("Row_" + key);
    const auto name = [&key](const auto& handle, const char* prefix) {
        if (auto* control = handle.Get()) control->gameObject().SetName(prefix + key);
    };
    name(button, "Stage_");
    name(buttonPlay, "Play_");
    name(toogleFavorite, "Favorite_");
    name(buttonPreviewPlay, "Preview_");
    name(buttonLocalSong, "AddSong_");
    name(buttonDelete, "Delete_");
    name(buttonUnlock, "Unlock_");
    name(buttonEdit, "Edit_");
}

void StageUI::OnFavorite(bool isOn) {
    if (!data) return;
    data->isFavorite = isOn;
    // Only a removal is passed on, and after the flag is cleared, so PopupStage meets the stage
    // with its new value.
    if (!isOn) PopupStage::RemoveFavorite(this);
    AnalyticsManager::LastAction(std::string("stage_fav_") + (isOn ? "add" : "remove"));
}

void StageUI::OnLocalSong() {
    if (!data) return;
    CorvantaLog::Song(SongEvent::song_click, data.get());
    // Once unlocked, the empty entry opens the picker and a song already added plays. A locked row
    // goes on to the video.
    if (data->isUnlocked) {
        if (data->id.empty()) PopupStage::Pick(this);
        else PopupStage::Play(this);
        return;
    }
    AnalyticsManager::LastAction("stage_unlock_local", data->id);
    WatchToUnlock();
}

void StageUI::OnUnlock() {
    if (!data || data->isUnlocked) return;
    AnalyticsManager::LastAction("stage_unlock", data->id);
    // A tap does not pay for the other types: it only repeats the terms that FillUnlock put into
    // words.
    if (data->unlockType == UnlockType::Ads) WatchToUnlock();
    else UIToast::ShowNotice(costStatus);
}

// The connection is tested before the video, so an offline player hears about the network and not
// about a video that is not ready.
void StageUI::WatchToUnlock() {
    if (!AdsManager::IsConnected()) {
        PopupMes::Show(LocalizedManager::Key("base_NoInternet"), LocalizedManager::Key("base_CheckInternet"),
                       LocalizedManager::Key("base_Okie"));
        return;
    }
    if (!AdsManager::VideoRewaredIsReady()) {
        UIToast::ShowError(LocalizedManager::Key("base_VideoNotReady"));
        return;
    }
    // The row may be destroyed while the video runs; the handle then yields null and the result is
    // dropped, where a captured this would dangle.
    const engine::Handle<StageUI> self(this);
    AdsManager::ShowVideoReward(
        [self](AdEvent result) {
            if (StageUI* row = self.Get()) row->OnVideoResult(result);
        },
        "Home", data.get());
}

// Each finished video pays one. With a price of 3, going from 1 to 2 only changes the terms, while
// going from 2 to 3 unlocks the song, makes it current and plays it. Saving happens in both cases,
// so part payments are kept.
void StageUI::OnVideoResult(AdEvent result) {
    if (data && result == AdEvent::Success) {
        ++data->unlockPay;
        if (data->unlockPay >= data->unlockPrice) {
            data->isUnlocked = true;
            data->unlockBy = UnlockType::Ads;
            CorvantaLog::Song(SongEvent::song_unlock, data.get());
            if (DataManager::StageDatas()) DataManager::StageDatas()->SetCurrent(data);
            PopupStage::Play(this);
        }
        FillData(false);
        DataManager::Save(true);
    } else {
        GameStateManager::Idle(false);
    }
    AdsManager::ShowNotice(result);
}

void StageUI::OnPreview() {
    if (!data) return;
    AnalyticsManager::LastAction("stage_preview", data->id);
    EnvironmentController::Set(data->index);
    engine::Image* process = buttonPreviewProcess.Get();
    // A fill above 0 is a load in progress.
    if (process == nullptr || process->fillAmount != 0.0f) return;
    // The level is set before track() and fileNameById() are asked what to load.
    data->SetLevelMode(LevelMode::Easy);
    // Marks the load as running for the test above; OnPreviewLoaded sets it back to 0.
    process->fillAmount = 1.0f;
    SetText(descriptionInfo, LocalizedManager::Key(PreviewKey) + " ");
    // The signal carries a bare number and not the file it belongs to, so the row listens only
    // while its own load runs.
    processToken = FileExtend::OnProcessChanged.Add([this](float value) { UpdateProcess(value); });
    UIToast::ShowLoading(LocalizedManager::Key(PreviewKey));
    const auto track = data->track();
    const engine::Handle<StageUI> self(this);
    StartRoutine(MusicManager::Load(
        [self](const AudioClipPtr&, FileStatus status, const std::string& error) {
            if (StageUI* row = self.Get()) row->OnPreviewLoaded(status, error);
        },
        data->fileNameById(), track ? track->urlMp3 : "", true, true));
}

// Takes only values strictly between 0 and 1. At 1 the fill would become 0, which OnPreview reads
// as idle, and a second load could start. A value of 0.25 leaves a fill of 0.75 and shows 25%.
void StageUI::UpdateProcess(float process) {
    if (process <= 0.0f || process >= 1.0f) return;
    engine::Image* fill = buttonPreviewProcess.Get();
    engine::Text* description = descriptionInfo.Get();
    if (fill == nullptr || description == nullptr || !gameObject().activeInHierarchy() ||
        !fill->gameObject().activeInHierarchy() || !description->gameObject().activeInHierarchy())
        return;
    fill->fillAmount = 1.0f - process;
    description->text = LocalizedManager::Key(PreviewKey) + " " + std::to_string(static_cast<int>(std::floor(process * 100.0f))) + "%";
    UIToast::ShowLoading(LocalizedManager::Key(PreviewKey));
}

void StageUI::OnPreviewLoaded(FileStatus status, const std::string& error) {
    // Download is not an end state: the subscription and the fill have to stay until another
    // status arrives.
    if (status == FileStatus::Download) return;
    UIToast::Hide();
    processToken.Reset();
    if (engine::Image* fill = buttonPreviewProcess.Get()) fill->fillAmount = 0.0f;
    if (status == FileStatus::NoInternet) {
        PopupMes::Show(LocalizedManager::Key("base_NoInternet"), LocalizedManager::Key("base_ConnectOnce"),
                       LocalizedManager::Key("base_Okie"));
    } else if (status != FileStatus::Success) {
        UIToast::ShowError((data ? data->name : std::string()) + " " + error);
    } else {
        SetIsSelected(true);
        // Also replaces the progress text that was written over the description.
        FillData(false);
    }
}
