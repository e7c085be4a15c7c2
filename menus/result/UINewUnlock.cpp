/*
 * Fills and shows one song card, which can be reused for another song, and runs that song's
 * preview. Show stores the song, sets the badges, replaces the tap action and starts the show
 * animation; Hide clears inUse once the card is hidden. Preview starts a load whose progress
 * arrives in UpdateProcess and whose outcome arrives in OnPreviewLoaded, which finishes through
 * EndPreview. The fill of buttonPreviewProcess doubles as the busy flag: a load starts only while
 * it is 0.
 */
#include "menus/result/UINewUnlock.h"

#include "content/FileExtend.h"
#include "content/MusicManager.h"
#include "content/SoundManager.h"
#include "core/DataManager.h"
#include "gameplay/EnvironmentController.h"
#include "platform/engine/FieldVisitor.h"
#include "platform/engine/Log.h"
#include "platform/tween/TweenManager.h"
#include "services/LocalizedManager.h"
#include "ui/PopupMes.h"
#include "ui/UIAnimation.h"
#include "ui/UIToast.h"

#include <algorithm>
#include <cmath>
#include <exception>

using Velora::Data::StageData;

void UINewUnlock::Visit(engine::FieldVisitor& v) {
    v("anim", anim), v("icon", icon), v("title", title), v("description", description);
    v("starImage", starImage), v("starImageHard", starImageHard), v("button", button);
    v("watchAd", watchAd), v("letsPlay", letsPlay);
    v("buttonPreviewPlay", buttonPreviewPlay), v("buttonPreviewProcess", buttonPreviewProcess);
}

// Added once and kept: Show clears the listeners of the card button only, not those of the preview
// button.
void UINewUnlock::OnFirstFrame() {
    if (engine::Button* preview = buttonPreviewPlay.Get()) preview->onClick.Add(*this, [this] { Preview(); });
}

// A card hidden while its preview loads stops the load with it; the ring
// must not stay full for the next visit.
void UINewUnlock::OnDisabled() {
    // The token is held from the start of a load until EndPreview, so a card with no preview
    // running is left alone.
    if (processToken.active()) EndPreview();
}

namespace {

void ShowObject(engine::GameObject* object, bool shown) {
    if (object != nullptr) object->SetActive(shown);
}

// A missing track counts as 0 stars, and a stored 5 becomes 3.
int StarsOf(const std::shared_ptr<Velora::Data::TrackData>& track) {
    return track ? std::clamp(track->star, 0, 3) : 0;
}

}  // namespace

void UINewUnlock::ShowBadges() {
    engine::GameObject* preview = buttonPreviewPlay ? &buttonPreviewPlay->gameObject() : nullptr;
    if (!data || data->id.empty()) {
        ShowObject(preview, false);
        return;
    }
    // A reused card may have had this button hidden by an earlier song without an id.
    ShowObject(preview, true);
    const auto hard = data->getTrack(LevelMode::Hard);
    // The index is capped by the list as well as by StarsOf: with three pictures, 3 stars take
    // index 2, the last one. An empty list leaves the picture as it is.
    if (engine::Image* easy = starImage.Get(); easy != nullptr && !starSpites.empty())
        easy->sprite = starSpites[static_cast<std::size_t>(std::min<int>(StarsOf(data->getTrack(LevelMode::Easy)),
                                                                        static_cast<int>(starSpites.size()) - 1))];
    if (engine::Image* badge = starImageHard.Get(); badge != nullptr && !starSpites.empty()) {
        badge->sprite = starSpites[static_cast<std::size_t>(std::min<int>(StarsOf(hard), static_cast<int>(starSpites.size()) - 1))];
        const ::GameConfig* config = DataManager::GameConfig();
        const bool modes = config != nullptr && config->gameShowLevelMode() != ShowGameLevelMode::None;
        // The hard badge needs both a config that shows level modes and a hard track on this song.
        badge->gameObject().SetActive(modes && hard != nullptr);
    }
}

void UINewUnlock::Show(StagePtr stageData, std::shared_ptr<engine::Sprite> sprite, const std::string& titleText,
                       const std::string& descriptionText, bool canPlayWithoutAds, Action actionOnClick,
                       const std::string& soundFx, float timeDelay) {
    // The song and its badges are set before the widget check, so they change even when the card
    // lacks a button, icon or title; inUse is then left as it was.
    data = std::move(stageData);
    ShowBadges();
    engine::Button* card = button.Get();
    engine::Image* picture = icon.Get();
    engine::Text* name = title.Get();
    if (card == nullptr || picture == nullptr || name == nullptr) return;
    inUse = true;
    engine::TweenManager::Complete(&card->gameObject());
    // Without this, a reused card would also run the action of the song it showed before.
    card->onClick.Clear();
    // The action runs from Stop's callback, not from the tap itself. The inner callback holds its
    // own copy, so a later Show that clears the listeners does not take the action away from a
    // stop still under way.
    card->onClick.Add(*this, [action = std::move(actionOnClick)] {
        MusicManager::Stop([action] {
            if (action) action();
        }, false, 0.25f);
    });
    picture->sprite = sprite ? std::move(sprite) : defaultIcon;
    ShowObject(letsPlay.Get(), canPlayWithoutAds);
    ShowObject(watchAd.Get(), !canPlayWithoutAds);
    name->text = titleText;
    SetDescription(descriptionText);
    UIAnimation* shown = anim.Get();
    // Without an animation the card is filled and marked in use, but the sound, played from the
    // animation's callback, is not heard.
    if (shown == nullptr) return;
    shown->timeDelayIn = timeDelay;
    shown->Show([soundFx] { SoundManager::Play(soundFx); }, nullptr, false);
}

// A card that is already hidden, or has no animation, is released at once. Otherwise inUse stays
// true until the hide animation reports its end, and the handle covers a card destroyed before
// then.
void UINewUnlock::Hide() {
    UIAnimation* shown = anim.Get();
    if (shown == nullptr || shown->Status() == UIAnimStatus::IsHide) {
        inUse = false;
        return;
    }
    const engine::Handle<UINewUnlock> self(this);
    shown->Hide([self] {
        if (UINewUnlock* me = self.Get()) me->inUse = false;
    });
}

void UINewUnlock::SetDescription(const std::string& text) {
    if (engine::Text* line = description.Get()) line->text = text;
}

void UINewUnlock::Preview() {
    if (!data) return;
    // The environment follows each press on a card with a song, even while a load is running or
    // when the song has no track.
    EnvironmentController::Set(data->index);
    engine::Image* process = buttonPreviewProcess.Get();
    // A fill above 0 means a load is under way, so a second press starts nothing; a card without a
    // ring cannot load a preview.
    if (process == nullptr || process->fillAmount != 0.0f) return;
    // Without a track there is nothing to load: said at once, the ring stays idle.
    const auto track = data->track();
    if (!track) {
        OnPreviewLoaded(FileStatus::NotFound, "no track to play");
        return;
    }
    // Filled before the load starts: if the result came back at once, filling the ring afterwards
    // would undo EndPreview and block the next preview.
    process->fillAmount = 1.0f;
    processToken = FileExtend::OnProcessChanged.Add([this](float value) { UpdateProcess(value); });
    UIToast::ShowLoading(LocalizedManager::Key(CheckingKey), 3.0f);
    SetDescription(LocalizedManager::Key(CheckingKey));
    // The load may end after the card is gone, so its callback goes through a handle.
    const engine::Handle<UINewUnlock> self(this);
    StartRoutine(MusicManager::Load(
        [self](const AudioClipPtr&, FileStatus status, const std::string& error) {
            if (UINewUnlock* card = self.Get()) card->OnPreviewLoaded(status, error);
        },
        data->fileNameById(), track->urlMp3, true, true));
}

void UINewUnlock::UpdateProcess(float process) {
    engine::Image* fill = buttonPreviewProcess.Get();
    // Written as a negated range so that NaN empties the ring too, along with 0, 1 and anything
    // outside them.
    if (!(process > 0.0f && process < 1.0f)) {
        if (fill != nullptr) fill->fillAmount = 0.0f;
        return;
    }
    try {
        engine::Text* line = description.Get();
        if (fill == nullptr || line == nullptr || !gameObject().activeInHierarchy() ||
            !fill->gameObject().activeInHierarchy() || !line->gameObject().activeInHierarchy())
            return;
        // The ring drains as the text counts up: a process of 0.25 gives a fill of 0.75 and "25%".
        // Rounding down keeps 0.999 at "99%".
        fill->fillAmount = 1.0f - process;
        line->text = LocalizedManager::Key(CheckingKey) + " " + std::to_string(static_cast<int>(std::floor(process * 100.0f))) + "%";
        UIToast::ShowLoading(LocalizedManager::Key(CheckingKey), 3.0f);
    } catch (const std::exception& e) {
        engine::Log::Error("UINewUnlock", std::string("UpdateProcess: ") + e.what());
    }
}

// Each status but Download ends the preview. NotFound also comes straight from Preview when the
// song has no track, before any listener was added.
void UINewUnlock::OnPreviewLoaded(FileStatus status, const std::string& error) {
    // Still downloading: the listener and the ring must stay for the progress to come.
    if (status == FileStatus::Download) return;
    const std::string name = data ? data->name : std::string();
    switch (status) {
        case FileStatus::Success:
            // A song without a description of its own gets the general localised line, which also
            // replaces the checking text.
            SetDescription(data && !data->description.empty() ? data->description : LocalizedManager::Key("base_LetsMusicShort"));
            break;
        case FileStatus::NotFound:
            UIToast::ShowError(LocalizedManager::Format("base_SongNotFound", {name}));
            SetDescription(LocalizedManager::Format("base_SongNotFound", {name}));
            break;
        case FileStatus::NoInternet:
            SetDescription(LocalizedManager::Key("base_ConnectInternet"));
            PopupMes::Show(LocalizedManager::Key("base_NoInternet"), LocalizedManager::Key("base_ConnectOnce"),
                           LocalizedManager::Key("base_Okie"),
                           nullptr, "", nullptr, true);
            break;
        default:
            SetDescription(error);
            PopupMes::Show(LocalizedManager::Key("base_Error"), error, LocalizedManager::Key("base_Ok"), nullptr, "", nullptr, true);
            break;
    }
    // The error toast just shown stays; only a loading toast is taken down.
    if (status != FileStatus::NotFound) UIToast::Hide(true);
    EndPreview();
}

void UINewUnlock::EndPreview() {
    processToken.Reset();
    // The empty ring is also what lets Preview start again.
    if (engine::Image* fill = buttonPreviewProcess.Get()) fill->fillAmount = 0.0f;
}
