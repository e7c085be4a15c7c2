// The song list's own-song entry: the empty entry at the top, the picker,
// the import of the picked file into a Local stage, and deleting own songs.
#include "menus/songs/PopupStage.h"

#include "content/MidiCreator.h"
#include "content/MusicManager.h"
#include "content/OwnSong.h"
#include "core/DataManager.h"
#include "core/StageDatas.h"
#include "menus/songs/StageUI.h"
#include "platform/engine/Log.h"
#include "platform/store/Preferences.h"
#include "platform/tween/TweenManager.h"
#include "services/LocalizedManager.h"
#include "services/PickerHelper.h"
#include "ui/PopupMes.h"
#include "ui/UIManager.h"
#include "ui/UIToast.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

using Velora::Data::StageData;

namespace {

constexpr std::string_view Tag = "PopupStage";

std::string Key() { return std::string(PopupStage::FreeLocalSongKey); }

}  // namespace

int PopupStage::FreeLocalSong() { return engine::Preferences::GetInt(Key(), 1); }

void PopupStage::SetFreeLocalSong(int value) {
    engine::Preferences::SetInt(Key(), value);
    engine::Preferences::Save();
}

bool PopupStage::IsLocalEntry(const StageData& stage) {
    return stage.unlockType == UnlockType::Local && stage.id.empty();
}

void PopupStage::AddStageLocal() {
    const std::shared_ptr<StageDatas> stages = DataManager::StageDatas();
    if (!addLocalSong || !stages) return;
    const bool offered = std::any_of(stages->list.begin(), stages->list.end(),
                                     [](const auto& stage) { return stage && IsLocalEntry(*stage); });
    if (offered) return;
    // Spent by an import, not here: an entry made again before one is free again.
    const std::shared_ptr<StageData> entry = OwnSong::NewEntry(FreeLocalSong());
    OwnSongImport::Place(*stages, entry);
    AddStage(entry, 0, true);
}

void PopupStage::Pick(StageUI* stageUI) {
    if (stageUI == nullptr || !stageUI->data) return;
    if (!stageUI->data->id.empty()) {
        DelLocalSong(stageUI);
        return;
    }
    SetCurrentUI(stageUI);
    // The import makes the song's copy itself, under the file's own name, which names the stage.
    PickerHelper::PickFile(LocalizedManager::Key(PickTitleKey), "audio/*", false, "");
}

void PopupStage::PickFailed(const std::string& error) { UIToast::ShowError(error); }

void PopupStage::PickCompleted(const std::string& urlMp3) {
    const StageUI* row = currentUI.Get();
    if (row == nullptr || !row->data || row->data->unlockType != UnlockType::Local) return;
    if (urlMp3.empty()) {
        UIToast::ShowError(LocalizedManager::Key("base_SomethingWrong"));
        return;
    }
    if (importEntry) {
        engine::Log::Warning(Tag, "A song is being imported: " + urlMp3 + " waits for another pick");
        return;
    }
    importEntry = row->data;
    UIToast::ShowLoading(LocalizedManager::Key(CreatingKey));
    // Hosted by the interface root: the import goes on while the list hides.
    engine::Routine import = DoImport(engine::Handle<PopupStage>(this), row->data, urlMp3);
    if (UIManager::instance() != nullptr) UIManager::DoStartRoutine(std::move(import));
    else StartRoutine(std::move(import));
}

// The entry being imported shows the analysis texts, whichever row is current.
// The analysis reports in English; the row reads in the player's language.
void PopupStage::MidiCreatorStatusChanged(const std::string& status) {
    static const std::array<std::pair<std::string_view, const char*>, 2> keys{{
        {MidiCreator::FailedText, "base_CreateNotesFailed"},
        {MidiCreator::AlmostDoneText, "base_AlmostDone"},
    }};
    std::string shown = status;
    for (const auto& [english, key] : keys)
        if (status == english) shown = LocalizedManager::Key(key);
    SetEntryStatus(importEntry, shown);
}

StageUI* PopupStage::RowOf(const std::shared_ptr<StageData>& stage) const {
    for (const auto& handle : objList)
        if (StageUI* row = handle.Get(); row != nullptr && row->data == stage) return row;
    return nullptr;
}

void PopupStage::SetEntryStatus(const std::shared_ptr<StageData>& entry, const std::string& status) {
    if (StageUI* row = RowOf(entry)) row->SetOwnSongStatus(status);
}

engine::Routine PopupStage::DoImport(engine::Handle<PopupStage> self, std::shared_ptr<StageData> entry,
                                     std::string picked) {
    if (PopupStage* list = self.Get()) list->SetEntryStatus(entry, LocalizedManager::Key(CreatingKey));
    const auto audioLoaded = [self, entry](const AudioClipPtr& clip) {
        PopupStage* list = self.Get();
        if (list == nullptr) return;
        MusicManager::Init(nullptr, clip, true, 1.0f);
        entry->name = clip->name();
        // The analysis reports on the entry while it runs.
        list->statusToken = MidiCreator::OnStatusChanged.Add([self](const std::string& status) {
            if (PopupStage* shown = self.Get()) shown->MidiCreatorStatusChanged(status);
        });
        list->SetEntryStatus(entry, LocalizedManager::Key(CreatingKey));
    };
    OwnSongImport::Outcome outcome;
    co_await OwnSongImport::Run(std::move(picked), audioLoaded,
                                [&outcome](const OwnSongImport::Outcome& end) { outcome = end; });
    PopupStage* list = self.Get();
    if (list == nullptr) co_return;
    list->statusToken.Reset();
    list->importEntry = nullptr;
    list->Imported(entry, outcome);
}

void PopupStage::Imported(const std::shared_ptr<StageData>& entry, const OwnSongImport::Outcome& outcome) {
    using Failure = OwnSongImport::Failure;
    const std::shared_ptr<StageDatas> stages = DataManager::StageDatas();
    if (outcome.failure == Failure::None && stages) {
        SetFreeLocalSong(0);
        OwnSongImport::Adopt(*stages, entry, outcome);
        if (StageUI* row = RowOf(entry)) {
            row->ownSongStatus.clear();
            row->NameControls();
            row->FillData(false);
        }
        AddStageLocal();
        DataManager::Save(true);
        if (StageUI* row = RowOf(entry)) Play(row);
        return;
    }
    UIToast::Hide();
    entry->name = std::string(OwnSong::EntryName);
    // The import answers in English; the player reads its keys' texts.
    const std::string shown =
        outcome.messageKey.empty() ? outcome.message : LocalizedManager::Format(outcome.messageKey, {outcome.value});
    const std::string title = outcome.titleKey.empty() ? outcome.title : LocalizedManager::Key(outcome.titleKey);
    SetEntryStatus(entry, shown);
    switch (outcome.failure) {
    case Failure::NoPath: UIToast::ShowError(shown); break;
    case Failure::Exists:
    case Failure::Audio: PopupMes::Show(title, shown, LocalizedManager::Key("base_Ok")); break;
    case Failure::Notes:
    case Failure::None: {
        const std::string message = shown.empty() ? LocalizedManager::Key("base_TryAnotherSong") : shown;
        engine::TweenManager::DelayedCall(ImportErrorDelay, [message] { UIToast::ShowError(message); }, true);
        break;
    }
    }
}

void PopupStage::DelLocalSong(StageUI* stageUI) {
    if (stageUI == nullptr || !stageUI->data) return;
    const engine::Handle<StageUI> row(stageUI);
    // The box's first button keeps the song; its second deletes it.
    PopupMes::Show(LocalizedManager::Key("base_DeleteSong"), LocalizedManager::Format("base_DeleteAsk", {stageUI->data->name}),
                   LocalizedManager::Key("base_Cancel"), nullptr, LocalizedManager::Key("base_Delete"),
                   [row] {
                       PopupStage* list = instance();
                       if (list != nullptr && row) list->DeleteSong(row.Get());
                   });
}

void PopupStage::DeleteSong(StageUI* row) {
    const std::shared_ptr<StageData> stage = row->data;
    DelStage(row, true);
    AddStageLocal();
    // Saved at once: a song the player deleted must not come back with the next start.
    DataManager::Save(true);
    if (stage && stage->unlockType == UnlockType::Local && !stage->id.empty() && DataManager::lastSaveError().empty())
        OwnSongImport::DeleteFiles(*stage);
}
