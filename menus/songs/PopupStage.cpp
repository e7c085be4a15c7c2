/*
 * Runs the song list: it makes a row for each catalogue stage the current view takes, keeps one
 * row selected, previews its music and starts the run. DOInit builds the rows through AddStage,
 * FillData refreshes them in a routine, and CheckSuggestion then brings the current song into
 * view. When the scroll view settles, CheckToPlayMusic starts the preview and schedules the
 * impressions. The scroll view's current index is used directly on objList, so the two must hold
 * the rows in the same order. The static functions reach the list through instance().
 */
#include "menus/songs/PopupStage.h"

#include "content/LoadGameContent.h"
#include "content/MusicManager.h"
#include "content/ResourceFinder.h"
#include "content/SpectrumExtend.h"
#include "core/DataManager.h"
#include "core/GameConfig.h"
#include "core/GameStateManager.h"
#include "core/GameUIManager.h"
#include "core/StageDatas.h"
#include "core/UserData.h"
#include "devtools/DebugMode.h"
#include "gameplay/ColorManager.h"
#include "gameplay/EnvironmentController.h"
#include "gameplay/UIBackgroundSprite.h"
#include "menus/songs/StageUI.h"
#include "platform/engine/Log.h"
#include "platform/engine/StaticReset.h"
#include "platform/tween/TweenManager.h"
#include "services/CorvantaLog.h"
#include "services/PickerHelper.h"
#include "ui/TransformExtend.h"
#include "ui/UIToast.h"

#include <algorithm>
#include <exception>

using Velora::Data::StageData;

namespace {

constexpr std::string_view Tag = "PopupStage";
// The thumbnail cache and the turn of the default pictures are static and outlive a single list,
// so they are cleared through this entry.
const engine::StaticReset::Entry resetStatics{&PopupStage::ResetStatics};

// Colours, background and environment take the same index and are changed together, so that the
// scene does not mix two themes.
void Theme(int index) {
    ColorManager::Set(index);
    UIBackgroundSprite::Set(index, 3);
    EnvironmentController::Set(index);
}

// Switch indexes this array with the ViewType value, so the order must follow the enum and a new
// view needs a name here.
constexpr std::array<std::string_view, 3> ViewNames{"Favorite", "All", "Local"};

}  // namespace

void PopupStage::ResetStatics() {
    // DefaultThumb steps before it reads, so -1 makes the first picture number 0.
    defaultIndexThumb = -1;
    songThumbs.clear();
}

void PopupStage::Visit(engine::FieldVisitor& v) {
    v("switchToggles", switchToggles), v("anim", anim), v("comingSoon", comingSoon);
    v("scrollView", scrollView), v("notice", notice), v("shopButton", shopButton), v("shopNotice", shopNotice);
    // The hint is the one field marked optional; ShowFavoritesHint does nothing without it.
    v("favoritesEmpty", favoritesEmpty, engine::FieldVisitor::Need::Optional);
}

// The instance is set first because the static functions depend on it. These subscriptions are not
// dropped in OnDisabled, unlike the beat: a hidden list must still hear the state change that
// brings it back.
void PopupStage::OnCreated() {
    SetInstance(this);
    if (!anim) anim = gameObject().GetComponent<UIAnimation>();
    GameUIManager::SetMainScreen(anim.Get());
    GameUIManager::OnStageListUpdated.Add(*this, [] { ReInitData(); });
    if (engine::GameObject* soon = comingSoon.Get()) soon->SetActive(false);
    MusicManager::OnClipChanged.Add(*this, [this](const std::string& clip) { MusicManager_OnClipChanged(clip); });
    GameStateManager::Listen(StatePhase::Screens, *this, [this](GameState current, GameState) { OnStateChanged(current); });
}

// The preview and the impressions follow the row the list settles on, after a drag too.
void PopupStage::OnFirstFrame() {
    // The badge stays off until CheckSuggestion knows whether there is a new unlock.
    if (engine::GameObject* badge = notice.Get()) badge->SetActive(false);
    if (UIScrollSnapVertical* list = scrollView.Get()) list->OnChangedEvent.Add(*this, [this](int) { CheckToPlayMusic(); });
    PickerHelper::OnPickCompleted.Add(*this, [this](const std::string& path) { PickCompleted(path); });
    PickerHelper::OnPickFailed.Add(*this, [this](const std::string& error) { PickFailed(error); });
}

void PopupStage::OnEnabled() {
    beatToken = SpectrumExtend::OnRhythmHandle.Add([this](float peak) { OnRhythmHandle(peak); });
}

void PopupStage::OnDisabled() { beatToken.Reset(); }

void PopupStage::OnStateChanged(GameState current) {
    UIAnimation* animation = anim.Get();
    if (animation == nullptr) return;
    const ::GameConfig* config = DataManager::GameConfig();
    // Without a config the list counts as wanted; only the HyperCasual flow keeps it from showing
    // in Idle.
    const bool stageList = config == nullptr || config->gameFlow() != GameMode::HyperCasual;
    if (current == GameState::Idle && stageList) {
        // Shown by the start-up already, or coming back from a run.
        if (animation->Status() == UIAnimStatus::IsHide) animation->Show(UIAnimation::Callback([this] { FillData(); }), nullptr, true);
        else FillData();
    } else if (current == GameState::Init || current == GameState::Shop || current == GameState::LoadGame) {
        // States named neither here nor above leave the list as it is.
        if (animation->Status() != UIAnimStatus::IsHide) animation->Hide();
    }
}

// Besides an unsafe file name, this refuses the save file's own name, with or without its
// extension, so a thumbnail entry cannot point at it.
bool PopupStage::IsSafeThumbName(std::string_view name) {
    static const std::string saveFile = std::string(DataManager::SaveName) + ".gd";
    return StageData::IsSafeFileName(name) && name != saveFile && name != DataManager::SaveName;
}

// The name "abc" is looked up as tracks/abc.png. Null means no picture of its own, and the caller
// has to choose another. Only pictures that load are cached, so a name without a file is searched
// for again on each call.
std::shared_ptr<engine::Sprite> PopupStage::SongThumb(const std::string& idThumb) {
    if (idThumb.empty()) return nullptr;
    if (const auto cached = songThumbs.find(idThumb); cached != songThumbs.end()) return cached->second;
    if (!IsSafeThumbName(idThumb)) {
        engine::Log::WarningF(Tag, "Thumbnail name '{}' is not a safe file name: a default picture is shown", idThumb);
        return nullptr;
    }
    const std::string path = ResourceFinder::Find("tracks/" + idThumb + ".png", ResourceKind::Text);
    if (path.empty()) return nullptr;
    // A picture whose pixels prove bad when first drawn shows a default one.
    std::shared_ptr<engine::Sprite> sprite = engine::Sprite::Load(path, glm::vec4(0.0f), [] { return DefaultThumb(); });
    if (sprite) songThumbs.emplace(idThumb, sprite);
    return sprite;
}

std::shared_ptr<engine::Sprite> PopupStage::DefaultThumb() {
    const PopupStage* list = instance();
    if (list == nullptr || list->defaultThumbs.empty()) return nullptr;
    // The default pictures take turns: with three of them the calls give 0, 1, 2 and 0 again. The
    // empty check above also keeps the modulo from dividing by zero.
    defaultIndexThumb = (defaultIndexThumb + 1) % static_cast<int>(list->defaultThumbs.size());
    return list->defaultThumbs[static_cast<std::size_t>(defaultIndexThumb)];
}

StageUI* PopupStage::CurrentUI() {
    const PopupStage* list = instance();
    return list ? list->currentUI.Get() : nullptr;
}

// The old row is deselected before the new one is selected, so two rows are not lit by this
// change. Passing null just clears the selection, and the row that is already current is left
// untouched.
void PopupStage::SetCurrentUI(StageUI* row) {
    PopupStage* list = instance();
    if (list == nullptr || list->currentUI.Get() == row) return;
    if (StageUI* previous = list->currentUI.Get()) previous->SetIsSelected(false);
    list->currentUI = row;
    if (row == nullptr) return;
    row->SetIsSelected(true);
    row->FillData(false);
}

void PopupStage::SetSwitchesInteractable(bool interactable) {
    for (const auto& toggle : switchToggles)
        if (engine::Toggle* view = toggle.Get()) view->interactable = interactable;
}

bool PopupStage::Takes(const StageData& stage) const {
    // Unpublished stages are dropped before the view is looked at, so they stay out of every view
    // unless debug mode is on.
    if (!stage.isPublish && !DebugMode::isDebugMode) return false;
    switch (viewType) {
    case ViewType::Favorite: return stage.isFavorite;
    case ViewType::Local: return stage.unlockType == UnlockType::Local;
    case ViewType::All: return true;
    }
    return true;
}

void PopupStage::DOInit(bool autoFill) {
    if (engine::GameObject* soon = comingSoon.Get()) soon->SetActive(false);
    const std::shared_ptr<StageDatas> stages = DataManager::StageDatas();
    UIScrollSnapVertical* list = scrollView.Get();
    // This return has to come before SetIsChanging(true), because the flag is cleared only further
    // down.
    if (!stages || list == nullptr) return;
    list->SetIsChanging(true);
    DataManager::UserData().SetTotalStar(UserData::SumOfStars(*stages));
    // Laid out once when every row is in: a pass for each row added costs
    // the square of the list's length.
    addingRows = true;
    AddStageLocal();
    // Sorts the shared catalogue itself, not a copy; stages with the same index keep their order.
    std::stable_sort(stages->list.begin(), stages->list.end(),
                     [](const auto& a, const auto& b) { return a && b && a->index < b->index; });
    for (const auto& stage : stages->list) {
        if (!stage || !Takes(*stage)) continue;
        const auto shown = std::find_if(objList.begin(), objList.end(), [&](const engine::Handle<StageUI>& row) {
            return row && row->data && row->data->id == stage->id;
        });
        // A stage that already has a row is only refreshed, so a second pass adds no duplicates.
        if (shown != objList.end()) (*shown)->FillData(false);
        // The own-song entry heads the list, whatever its index.
        else AddStage(stage, IsLocalEntry(*stage) ? 0 : -1, true);
    }
    // Cleared before the single layout pass, so that a later AddStage call, such as the one from
    // AddNewStage, lays itself out again.
    addingRows = false;
    list->UpdateLayout();
    list->SetIsChanging(false);
    // By the row's place in what is shown, never by the catalogue index: a
    // view or a hidden stage puts the two apart.
    if (const auto current = stages->Current()) {
        if (const int at = PositionOf(current->id); at >= 0) list->ScrollTo(at, true, 0.0f, true);
    }
    if (engine::GameObject* soon = comingSoon.Get()) {
        soon->SetActive(viewType == ViewType::All);
        // Rows have been added since the last pass, so the entry is moved behind them again.
        soon->transform().SetAsLastSibling();
    }
    ShowFavoritesHint();
    if (autoFill) FillData();
}

void PopupStage::ShowFavoritesHint() {
    if (engine::GameObject* hint = favoritesEmpty.Get()) hint->SetActive(viewType == ViewType::Favorite && objList.empty());
}

// A negative index appends the row. A stage whose id already has a row is not added twice. While
// DOInit is adding rows the layout is left to it, whatever updateLayout says.
void PopupStage::AddStage(const std::shared_ptr<StageData>& stage, int index, bool updateLayout) {
    UIScrollSnapVertical* list = scrollView.Get();
    if (list == nullptr || !stage) return;
    list->SetIsChanging(true);
    if (PositionOf(stage->id) >= 0) return;
    StageUI* row = list->Add<StageUI>(index);
    const bool layOut = !addingRows;
    if (updateLayout && layOut) list->UpdateLayout();
    if (row == nullptr) {
        if (list->itemsLength() > 0) list->RemoveChild(list->itemsLength() - 1);
        if (layOut) list->UpdateLayout();
        return;
    }
    try {
        row->data = stage;
        row->NameControls();
        row->FillData(false);
        row->OnSelected.Add(*this, [this](StageUI* selected) { OnSelected(selected); });
        if (stage->isSelected) {
            currentUI = row;
            row->SetIsSelected(true);
        }
        // Mirrors the place the row took in the scroll view. With five rows, index 1 goes in
        // before the second, while -1 or 6 goes to the end.
        const auto at = index < 0 || index > static_cast<int>(objList.size()) ? objList.end() : objList.begin() + index;
        objList.insert(at, engine::Handle<StageUI>(row));
        if (layOut) list->UpdateLayout();
    } catch (const std::exception& error) {
        list->RemoveChild(list->itemsLength() - 1);
        if (layOut) list->UpdateLayout();
        // The error ends here, so one row that cannot be filled does not stop the rest of the list
        // from being built.
        engine::Log::ErrorF(Tag, "{} AddStage: {}", gameObject().name(), error.what());
    }
}

// Gives the place among the rows shown, or -1. A song with catalogue index 7 that is the second
// favourite is at 1 in the Favorite view. Dead handles are skipped but still counted, so the
// result fits objList.
int PopupStage::PositionOf(std::string_view stageId) const {
    for (std::size_t i = 0; i < objList.size(); ++i) {
        const StageUI* row = objList[i].Get();
        if (row != nullptr && row->data && row->data->id == stageId) return static_cast<int>(i);
    }
    return -1;
}

// An index out of range gives the current row, which may be null, so the result is not proof that
// the index exists.
StageUI* PopupStage::GetStageUI(int index) const {
    if (index >= 0 && index < static_cast<int>(objList.size())) return objList[static_cast<std::size_t>(index)].Get();
    return currentUI.Get();
}

void PopupStage::FillData() {
    if (objList.empty()) InitData();
    // Only one fill runs at a time. A routine stopped halfway leaves the switches off, and the new
    // one turns them on again at its end.
    if (doFillDataCoroutine) StopRoutine(doFillDataCoroutine);
    doFillDataCoroutine = StartRoutine(DOFillData());
}

engine::Routine PopupStage::DOFillData() {
    // The view switches stay off until the last step, so a tap on them cannot clear the rows while
    // the routine waits.
    SetSwitchesInteractable(false);
    for (const auto& handle : objList) {
        StageUI* row = handle.Get();
        if (row == nullptr) continue;
        if (row->IsSelected()) SetCurrentUI(row);
        row->FillData(false);
    }
    if (UIScrollSnapVertical* list = scrollView.Get()) list->UpdateLayout();
    while (scrollView && scrollView->isChanging()) co_await engine::NextFrame();
    // CheckSuggestion may scroll, so it waits until the list has stopped moving and the frame is
    // over.
    co_await engine::EndOfFrame();
    CheckSuggestion();
    SetSwitchesInteractable(true);
}

// A disabled list is left alone; it is filled when Idle next shows it.
void PopupStage::ReFillData() {
    PopupStage* list = instance();
    if (list != nullptr && list->isActiveAndEnabled()) list->FillData();
}

void PopupStage::InitData() {
    PopupStage* list = instance();
    if (list == nullptr) return;
    list->SetSwitchesInteractable(false);
    // The argument must stay false: FillData calls InitData when there are no rows, so with an
    // empty Favorite view the two would call each other without end.
    list->DOInit(false);
    list->SetSwitchesInteractable(true);
}

void PopupStage::ResetData() {
    PopupStage* list = instance();
    if (list == nullptr) return;
    UIScrollSnapVertical* view = list->scrollView.Get();
    if (view) view->isReFill = true;
    // The handles go before the rows themselves, so a change event raised during the removal finds
    // no row to preview. The refill flag keeps the beat away meanwhile.
    list->objList.clear();
    list->currentUI = nullptr;
    if (view) {
        view->RemoveAllChildren(true);
        view->UpdateLayout();
        view->isReFill = false;
    }
}

void PopupStage::ReInitData() {
    PopupStage* list = instance();
    if (list == nullptr || !list->anim) return;
    // The rows are replaced while the list is out of sight. The callback asks for the instance
    // again, because the list may be gone by the time the hiding ends.
    list->anim->Hide([] {
        ResetData();
        if (PopupStage* shown = instance(); shown != nullptr && shown->anim) shown->anim->Show(UIAnimation::Callback([] { InitData(); }), nullptr, true);
    });
}

void PopupStage::Switch(ViewType type) {
    if (type == viewType) return;
    // Set before the rows are rebuilt, since Takes reads it for each stage.
    viewType = type;
    engine::Log::InfoF(Tag, "Switch to {}", ViewNames[static_cast<std::size_t>(type)]);
    ResetData();
    InitData();
}

void PopupStage::CheckSuggestion() {
    try {
        const std::shared_ptr<StageDatas> stages = DataManager::StageDatas();
        const auto current = stages ? stages->Current() : nullptr;
        const int at = current ? PositionOf(current->id) : -1;
        // If the current song has no row, as in a Favorite view without it, there is nothing to
        // scroll to and the preview check is called directly.
        if (at >= 0 && scrollView) scrollView->ScrollTo(at, true, 0.0f, false);
        else CheckToPlayMusic();
        if (engine::GameObject* badge = notice.Get()) badge->SetActive(stages && stages->hasNewUnlock());
    } catch (const std::exception& error) {
        engine::Log::ErrorF(Tag, "CheckSuggestion: {}", error.what());
    }
}

// Runs each time the list settles, and does nothing outside Idle. While music is already playing
// it is not interrupted: selection, current song and theme stay, and only the impressions are
// scheduled anew.
void PopupStage::CheckToPlayMusic() {
    UIScrollSnapVertical* list = scrollView.Get();
    if (list == nullptr) return;
    const int at = list->currentIndex;
    StageUI* row = at >= 0 && at < static_cast<int>(objList.size()) ? objList[static_cast<std::size_t>(at)].Get() : nullptr;
    if (row == nullptr || !row->data || GameStateManager::CurrentState() != GameState::Idle) return;
    if (!MusicManager::IsPlaying()) {
        SetCurrentUI(row);
        if (const auto stages = DataManager::StageDatas()) stages->SetCurrent(row->data);
        engine::Log::InfoF(Tag, "Preview of {}", row->data->id);
        LoadGameContent::PlayMusic(*row->data, false, false);
        Theme(row->data->index);
    }
    // The pending call is dropped and started afresh, so someone who scrolls past ten songs
    // without pausing reports only the rows they stop at.
    engine::TweenManager::Kill(std::string(ImpressionId));
    if (gameObject().activeInHierarchy() && !list->isChanging()) {
        engine::TweenManager::DelayedCall(ImpressionDelay, [this] { SendImpressions(); }, true)
            .SetId(std::string(ImpressionId))
            .SetTarget(this);
    }
}

// A row counts as seen when its content is active in the hierarchy. The list may have moved again
// since the delay began, so that is checked for each row, and the try inside the loop lets the
// others go on after a failure.
void PopupStage::SendImpressions() {
    for (const auto& handle : objList) {
        try {
            const StageUI* row = handle.Get();
            if (row == nullptr || (scrollView && scrollView->isChanging())) continue;
            const engine::RectTransform* shown = row->content.Get();
            if (shown != nullptr && shown->gameObject().activeInHierarchy() && row->data)
                CorvantaLog::Song(SongEvent::song_impression, row->data.get());
        } catch (const std::exception& error) {
            engine::Log::ErrorF(Tag, "SongImpression: {}", error.what());
        }
    }
}

void PopupStage::OnSelected(StageUI* row) {
    if (row == nullptr || !row->data) return;
    SetCurrentUI(row);
    // The action runs when the scroll ends, by which time the row or the list may be destroyed;
    // handles turn that into a quiet return.
    const engine::Handle<StageUI> tapped(row);
    const engine::Handle<PopupStage> self(this);
    const auto act = [tapped, self] {
        StageUI* target = tapped.Get();
        PopupStage* list = self.Get();
        if (target == nullptr || !target->data || list == nullptr) return;
        // Three cases: a locked song shows its cost, an unlocked one with an empty id opens the
        // picker, and the others are played. Play(nullptr) takes the current row, which was set to
        // the tapped one above.
        if (!target->data->isUnlocked) UIToast::ShowNotice(target->costStatus);
        else if (target->data->id.empty()) Pick(target);
        else Play(nullptr);
        Theme(target->data->index);
        list->CheckToPlayMusic();
    };
    const int at = PositionOf(row->data->id);
    if (scrollView && at >= 0) scrollView->ScrollTo(at, true, 0.0f, true, act);
    else act();
}

// Null means the current row. An entry with an empty id has no song to play and is ignored.
void PopupStage::Play(StageUI* stageUI) {
    if (stageUI != nullptr) SetCurrentUI(stageUI);
    StageUI* row = CurrentUI();
    if (row == nullptr || !row->data || row->data->id.empty()) return;
    // LoadGame takes no argument, so the choice has to be in the catalogue before it is called.
    if (const auto stages = DataManager::StageDatas()) stages->SetCurrent(row->data);
    Theme(row->data->index);
    GameStateManager::LoadGame();
}

// Without a list or a scroll view onDone is not called, so do not hang necessary work on it. Once
// the scroll has started, onDone runs at its end even if the list has gone.
void PopupStage::ScrollTo(int index, Done onDone) {
    PopupStage* list = instance();
    if (list == nullptr || !list->scrollView) return;
    const engine::Handle<PopupStage> self(list);
    list->scrollView->ScrollTo(index, true, 0.0f, true, [self, onDone] {
        if (PopupStage* shown = self.Get()) shown->CheckToPlayMusic();
        if (onDone) onDone();
    });
}

void PopupStage::RemoveFavorite(StageUI* stageUI) {
    PopupStage* list = instance();
    // Only the Favorite view loses the row; the song stays in the catalogue, and the other views
    // keep showing it.
    if (list != nullptr && list->viewType == ViewType::Favorite) list->DelStage(stageUI, false);
}

void PopupStage::DelStage(StageUI* stageUI, bool removeInData) {
    if (stageUI == nullptr) return;
    const std::shared_ptr<StageDatas> stages = DataManager::StageDatas();
    if (stages) {
        if (removeInData) std::erase(stages->list, stageUI->data);
        // The indexes are closed up to match the places: after removing number 2 of 0 to 4, the
        // old 3 and 4 become 2 and 3. This is done even when nothing was removed from the data.
        for (std::size_t i = 0; i < stages->list.size(); ++i)
            if (stages->list[i]) stages->list[i]->index = static_cast<std::int32_t>(i);
    }
    const auto found = std::find_if(objList.begin(), objList.end(),
                                    [stageUI](const engine::Handle<StageUI>& row) { return row.Get() == stageUI; });
    if (found == objList.end()) return;
    // Taken before the erase, because the scroll view must drop its child at the same place.
    const int at = static_cast<int>(found - objList.begin());
    objList.erase(found);
    if (currentUI.Get() == stageUI) currentUI = nullptr;
    ShowFavoritesHint();
    if (UIScrollSnapVertical* list = scrollView.Get()) {
        list->RemoveChild(at);
        list->UpdateLayout();
    }
}

void PopupStage::AddNewStage() {
    const std::shared_ptr<StageDatas> stages = DataManager::StageDatas();
    if (!stages) return;
    auto stage = std::make_shared<StageData>(LevelMode::Easy);
    stage->index = 1;
    stage->unlockType = UnlockType::Default;
    stage->name.clear();
    // The new stage goes second, behind the entry that heads the list, or first when the catalogue
    // is empty. UpdateIndex then renumbers it and those after it.
    const auto at = stages->list.size() < 1 ? stages->list.end() : stages->list.begin() + 1;
    stages->list.insert(at, stage);
    stages->UpdateIndex();
    AddStage(stage, 1, true);
}

void PopupStage::OnRhythmHandle(float) {
    UIScrollSnapVertical* list = scrollView.Get();
    if (list == nullptr || list->isReFill || list->isChanging()) return;
    StageUI* row = currentUI.Get();
    if (row == nullptr || !row->isActiveAndEnabled() || row->onBeatTransform.empty()) return;
    // The new current row may have fewer parts than the last one: a counter of 5 on a row with
    // three gives 2, and the next beat starts again at 0.
    indexOnBeat %= static_cast<int>(row->onBeatTransform.size());
    if (engine::RectTransform* target = row->onBeatTransform[static_cast<std::size_t>(indexOnBeat)].Get())
        TransformExtend::DoScale(&target->transform(), 1.0f, 1.05f, 0.25f, 0.0f, true);
    ++indexOnBeat;
}

// Clip names are compared with stage ids. When the music moves to another song the selection
// follows it, but a clip without a row in this view leaves the selection alone.
void PopupStage::MusicManager_OnClipChanged(const std::string& clipName) {
    const StageUI* current = currentUI.Get();
    if (!gameObject().activeInHierarchy() || current == nullptr || !current->data || current->data->id == clipName)
        return;
    if (const int at = PositionOf(clipName); at >= 0) SetCurrentUI(objList[static_cast<std::size_t>(at)].Get());
}
