/*
 * Edits one stage through a form and writes it back only when a request is confirmed. FillData
 * copies the stage and its track into the fields, and CopyForm carries the fields back, into the
 * live records for a save or into copies for an export. Browse buttons start a picker whose answer
 * arrives later through events and lands in the field remembered by pickType. Dialogs, animations,
 * loads and exports also finish later, so their callbacks hold a handle to the editor and check it
 * before touching the form.
 */
#include "devtools/PopupStageEditor.h"

#include "content/FileExtend.h"
#include "content/FileUtils.h"
#include "content/MusicManager.h"
#include "content/ResourceFinder.h"
#include "core/DataManager.h"
#include "core/EnumText.h"
#include "core/StageData.h"
#include "core/StageDatas.h"
#include "core/TrackData.h"
#include "devtools/DebugMode.h"
#include "level/LevelGenerate.h"
#include "level/LevelGenerateExtention.h"
#include "level/LevelMap.h"
#include "menus/songs/PopupStage.h"
#include "platform/engine/FieldVisitor.h"
#include "platform/engine/Log.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Toggle.h"
#include "services/PickerHelper.h"
#include "ui/PopupMes.h"
#include "ui/UIAnimation.h"
#include "ui/UIManager.h"
#include "ui/UIToast.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <optional>

using Velora::Data::StageData;
using Velora::Data::TrackData;

namespace {
constexpr std::string_view Tag = "PopupStageEditor";
constexpr float AutoLevelDifficult = 1.5f;
constexpr int NewStageIndex = -9999;
constexpr int HardIndex = 1;
constexpr int SmfIndex = 2;

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char can hold for bytes above 127.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Empty ids match nothing, so two stages that both lack an id do not count as the same stage.
bool SameId(const std::string& a, const std::string& b) { return !a.empty() && Lower(a) == Lower(b); }

std::string TextOf(const engine::Handle<engine::InputField>& field) { return field ? field->text() : std::string(); }

void SetTextOf(const engine::Handle<engine::InputField>& field, const std::string& text) {
    if (engine::InputField* shown = field.Get()) shown->SetText(text);
}

// Only two modes have a dropdown index, so every index but 1 reads as Easy. FormLevelMode covers
// the modes that this mapping cannot express.
LevelMode ModeOfIndex(int index) { return index == HardIndex ? LevelMode::Hard : LevelMode::Easy; }

std::string ModeName(LevelMode mode) { return std::string(ToString(mode)); }

// The stage's data file of that name; "" when the name is not a safe file name.
// Exports are the developer's work: kept with the data, never among caches
// that may be deleted. A level there is still read before its cached copy.
std::string DataPath(const std::string& name) { return FileExtend::DataFileToPath(name); }
}  // namespace

void PopupStageEditor::Visit(engine::FieldVisitor& v) {
    v("anim", anim), v("nameStage", nameStage), v("descStage", descStage), v("idStage", idStage);
    v("levelDropdown", levelDropdown), v("mp3Url", mp3Url), v("mp3Browse", mp3Browse), v("midiUrl", midiUrl);
    v("midiBrowse", midiBrowse), v("midiDropdown", midiDropdown), v("levelUrl", levelUrl), v("levelBrowse", levelBrowse);
    v("exportButton", exportButton), v("updateButton", updateButton);
}

// The numbers are positions in the choices that StageEditorScreen gives the dropdown: easy chart,
// supper easy chart, MIDI file. Reordering those choices means changing this method and
// MidiFromIndex together.
int PopupStageEditor::MidiIndex(MidiType type) {
    if (type == MidiType::Easy) return 0;
    if (type == MidiType::SupperEasy) return 1;
    return SmfIndex;
}

MidiType PopupStageEditor::MidiFromIndex(int index) {
    if (index == 0) return MidiType::Easy;
    if (index == 1) return MidiType::SupperEasy;
    return MidiType::Default;
}

// std::from_chars skips no blanks and accepts no plus sign, and the whole text must be used up:
// "12" gives 12 and "-3" gives -3, while "12a", " 12", an empty text and a number too large for
// int give 0.
int PopupStageEditor::ParseVibration(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && at == end ? value : 0;
}

// Registers the editor as the instance that the static Show looks up; until then Show returns
// without doing anything.
void PopupStageEditor::OnCreated() { SetInstance(this); }

void PopupStageEditor::OnDestroyed() { ClearInstance(this); }

// The picker events are shared and not tied to this editor, so it listens only between OnEnabled
// and OnDisabled. The lambdas capture this, which makes the resets in OnDisabled necessary.
void PopupStageEditor::OnEnabled() {
    pickCompleted = PickerHelper::OnPickCompleted.Add([this](const std::string& data) { OnPickerCompleted(data); });
    pickFailed = PickerHelper::OnPickFailed.Add([this](const std::string& data) { OnPickerFailed(data); });
}

void PopupStageEditor::OnDisabled() {
    pickCompleted.Reset();
    pickFailed.Reset();
}

void PopupStageEditor::OnFirstFrame() {
    // A button handle that is empty is skipped, so the form also works with some of its controls
    // left out.
    const auto bind = [this](const engine::Handle<engine::Button>& button, auto action) {
        if (engine::Button* shown = button.Get()) shown->onClick.Add(*this, action);
    };
    bind(mp3Browse, [this] { Pick(FileType::Mp3, "Select MP3 file", "audio/*"); });
    bind(midiBrowse, [this] { Pick(FileType::Mid, "Select MIDI file", "*/*"); });
    bind(levelBrowse, [this] { Pick(FileType::Csv, "Select CSV file", "text/*"); });
    if (engine::Button* exporting = exportButton.Get()) exporting->interactable = true;
    bind(exportButton, [this] { RequestExport(); });
    bind(updateButton, [this] { RequestSave(); });
    if (engine::Toggle* simple = exportSimpleDataToggle.Get()) {
        // The handler hears only later changes, so the toggle's starting state is read here and
        // replaces the default from the header.
        exportOptionSimple = simple->isOn();
        simple->onValueChanged.Add(*this, [this](bool on) { exportOptionSimple = on; });
    }
    if (engine::Toggle* height = exportSimpHeightToggle.Get()) {
        isSimpleHeight = height->isOn();
        height->onValueChanged.Add(*this, [this](bool on) { isSimpleHeight = on; });
    }
    if (engine::InputField* vibration = defaultVibrationInputField.Get()) {
        // An empty field at the start keeps the header's default of 1, whereas text that is not a
        // whole number sets 0.
        if (!vibration->text().empty()) defaultVibration = ParseVibration(vibration->text());
        // A cleared field keeps the last value.
        vibration->onValueChanged.Add(*this, [this](const std::string& text) {
            if (!text.empty()) defaultVibration = ParseVibration(text);
        });
    }
    if (engine::Dropdown* level = levelDropdown.Get())
        level->onValueChanged.Add(*this, [this](int index) { OnLevelModeChanged(index); });
}

void PopupStageEditor::Pick(FileType type, const std::string& title, const std::string& mime) {
    // The picker's answer carries only a text, so the kind of file has to be remembered before the
    // picker opens. OnPickerCompleted reads it to choose the field.
    pickType = type;
    PickerHelper::PickFile(title, mime, true, "");
}

// --- opening and the form ----------------------------------------------------------

void PopupStageEditor::Show(StagePtr stage) {
    PopupStageEditor* self = instance();
    if (self == nullptr || !self->anim) return;
    // Already open: a show would be dropped, the form is refilled at once.
    if (self->anim->status == UIAnimStatus::IsShow) {
        self->FillData(stage);
        return;
    }
    // The form is filled from the animation's callback, by which time the editor may be destroyed;
    // a handle then yields null where a raw pointer would dangle. The lambda also holds the stage,
    // which keeps a new stage alive until it is filled in.
    const engine::Handle<PopupStageEditor> editor(self);
    self->anim->Show([editor, stage] {
        if (PopupStageEditor* me = editor.Get()) me->FillData(stage);
    }, nullptr, true);
}

void PopupStageEditor::Show() { Show(DataManager::CurrentStage()); }

// The new stage is held only by the editor and does not join the catalogue here; UpdateStageData
// inserts it once a save is confirmed.
void PopupStageEditor::New() {
    auto stage = std::make_shared<StageData>(LevelMode::Easy);
    stage->isUnlocked = true;
    stage->index = NewStageIndex;
    Show(stage);
}

// A null stage is stored but leaves the old texts in the fields. Saving then does nothing and
// ExportCSV reports an error, since both test stageData.
void PopupStageEditor::FillData(StagePtr data) {
    stageData = data;
    if (!data) return;
    // While this is set OnLevelModeChanged returns at once, so filling the form cannot be taken
    // for the developer choosing another mode.
    filling = true;
    filledLevelIndex = data->levelMode() == LevelMode::Hard ? HardIndex : 0;
    if (engine::Dropdown* level = levelDropdown.Get()) level->SetValueWithoutNotify(filledLevelIndex);
    if (engine::Dropdown* midi = midiDropdown.Get()) midi->SetValueWithoutNotify(MidiIndex(data->midiType));
    SetTextOf(nameStage, data->name);
    SetTextOf(descStage, data->description);
    SetTextOf(idStage, data->id);
    // Without a track of its mode the form edits a new one, added on the first save that fills an address.
    trackData = data->track() ? data->track() : std::make_shared<TrackData>(data->levelMode());
    SetTextOf(mp3Url, trackData->urlMp3);
    SetTextOf(midiUrl, trackData->urlMid);
    SetTextOf(levelUrl, trackData->urlLevel);
    filling = false;
}

// The dropdown has no entry for Medium or Expert, so FillData shows such a stage at index 0 and
// remembers that 0. An untouched Expert stage compares 0 with 0 and stays Expert; moving the
// dropdown to 1 gives Hard.
LevelMode PopupStageEditor::FormLevelMode() const {
    const int index = levelDropdown ? levelDropdown->value() : filledLevelIndex;
    if (index == filledLevelIndex && stageData) return stageData->levelMode();
    return ModeOfIndex(index);
}

// Always returns false, so a check can focus the faulty field, show the message and fail in a
// single return statement.
bool PopupStageEditor::Refuse(engine::InputField* field, const std::string& message) {
    if (field != nullptr) field->ActivateInputField();
    UIToast::ShowError(message);
    return false;
}

// An empty audio or notes address is accepted when the game packages a resource under the stage's
// id and mode. For the id "moon" the search name is "tracks/moon_" followed by the mode's name.
// The first check that fails decides which field gets the focus.
bool PopupStageEditor::IsValidate() {
    const std::string id = TextOf(idStage);
    if (id.empty()) return Refuse(idStage.Get(), "Pleasefill Stage Id.");
    // The id names the stage's files.
    if (!StageData::IsSafeFileName(id))
        return Refuse(idStage.Get(), "Stage Id may hold only letters, digits, '_', '-' and '.'");
    const LevelMode mode = stageData ? stageData->levelMode() : LevelMode::Easy;
    const std::string base = "tracks/" + id + "_" + ModeName(mode);
    if (TextOf(mp3Url).empty() && ResourceFinder::Find(base, ResourceKind::Audio).empty())
        return Refuse(mp3Url.Get(), "Not found resource, please fill MP3 URL.");
    if (!TextOf(midiUrl).empty()) return true;
    // A stage of the Default kind takes its notes from a .mid file, the chart kinds from a .bin
    // file. A form without a stage counts as Default.
    const bool smf = !stageData || stageData->midiType == MidiType::Default;
    if (!ResourceFinder::Find(base + (smf ? ".mid" : ".bin"), ResourceKind::Text).empty()) return true;
    return Refuse(midiUrl.Get(), "Not found resource, please fill Midi or Bin URL.");
}

bool PopupStageEditor::IdTaken(const std::string& id) const {
    const std::shared_ptr<StageDatas> catalogue = DataManager::StageDatas();
    if (!catalogue) return false;
    return std::any_of(catalogue->list.begin(), catalogue->list.end(), [&](const StagePtr& stage) {
        // The edited stage is skipped by pointer, so saving it with an unchanged id is not refused
        // as a duplicate.
        return stage && stage != stageData && SameId(stage->id, id);
    });
}

// --- save --------------------------------------------------------------------------

void PopupStageEditor::RequestSave() {
    if (!stageData || !trackData) return;
    // New and edited stages alike: two stages of one id would share their files.
    if (IdTaken(TextOf(idStage))) {
        Refuse(idStage.Get(), "Stage Id is EXITED! Please change another Id");
        return;
    }
    if (!IsValidate()) return;
    // The dialog is answered in a later frame and the editor may be gone by then, so the action
    // resolves a handle and does nothing when it is empty.
    const engine::Handle<PopupStageEditor> self(this);
    PopupMes::Show("SAVE", "Are you sure your want to UPDATE stage data", "Confirm", [self] {
        PopupStageEditor* me = self.Get();
        if (me == nullptr) return;
        me->UpdateStageData(false);
        if (me->anim) me->anim->Hide();
    });
}

// Writes only to its two arguments, which lets a save pass the live records and an export pass
// copies. The mode is worked out from stageData and the dropdown, not from the stage passed in.
void PopupStageEditor::CopyForm(StageData& stage, TrackData& track) const {
    stage.SetLevelMode(FormLevelMode());
    stage.name = TextOf(nameStage);
    stage.description = TextOf(descStage);
    stage.id = TextOf(idStage);
    track.urlMp3 = TextOf(mp3Url);
    track.urlMid = TextOf(midiUrl);
    // Without the dropdown the stage keeps the note-file kind it already has.
    if (midiDropdown) stage.midiType = MidiFromIndex(midiDropdown->value());
    track.urlLevel = TextOf(levelUrl);
}

void PopupStageEditor::UpdateStageData(bool validateToExport) {
    // An export works on copies (ExportCSV): the live records change only on a save.
    if (validateToExport || !stageData || !trackData) return;
    StageData& stage = *stageData;
    CopyForm(stage, *trackData);
    // The form's track joins the stage only when the stage has none for its mode and at least one
    // address is filled. A stage that relies wholly on packaged resources therefore does not gain
    // an empty track.
    const bool addressed = !trackData->urlMp3.empty() || !trackData->urlMid.empty() || !trackData->urlLevel.empty();
    if (!stage.getTrack(stage.levelMode()) && addressed) {
        stage.trackDatas.push_back(trackData);
        stage.SetTrack(trackData);
    }
    const std::shared_ptr<StageDatas> catalogue = DataManager::StageDatas();
    if (!catalogue) return;
    // CopyForm has already written the form's id, so a stage that came from the catalogue finds
    // its own entry even when its id was just changed. RequestSave has refused ids held by other
    // stages, so no match means the stage is not in the list yet.
    const bool listed = std::any_of(catalogue->list.begin(), catalogue->list.end(),
                                    [&](const StagePtr& each) { return each && SameId(each->id, stage.id); });
    if (listed) {
        PopupStage::ReFillData();
    } else {
        // Inserting at the front moves every other stage back by one place, which is why the index
        // update follows before the popup builds its list again.
        catalogue->list.insert(catalogue->list.begin(), stageData);
        catalogue->UpdateIndex();
        PopupStage::ReInitData();
    }
    DataManager::Save(true);
    UIToast::ShowNotice("Update success...!");
}

// Choosing a mode acts on the live stage at once, without waiting for Save. If the stage has a
// track for that mode, the stage switches and the form is refilled from the records, replacing
// text typed since the last fill. If it has none, a dialog asks before a track is added.
void PopupStageEditor::OnLevelModeChanged(int index) {
    if (filling || !stageData) return;
    const LevelMode mode = ModeOfIndex(index);
    const engine::Handle<PopupStageEditor> self(this);
    if (!stageData->getTrack(mode)) {
        PopupMes::Show(
            "CREAT NEW LEVEL MODE", "Are you want to creat new level mode", "Creat",
            [self, mode] {
                PopupStageEditor* me = self.Get();
                if (me == nullptr || !me->stageData) return;
                // The track joins the list before the mode changes and the form is refilled, so
                // FillData can find it as the track of the new mode.
                me->stageData->trackDatas.push_back(std::make_shared<TrackData>(mode));
                if (me->stageData->levelMode() != mode) me->stageData->SetLevelMode(mode);
                me->FillData(me->stageData);
            },
            "Cancel",
            [self] {
                if (PopupStageEditor* me = self.Get(); me != nullptr && me->levelDropdown) me->levelDropdown->SetValueWithoutNotify(0);
            });
        return;
    }
    if (stageData->levelMode() != mode) {
        stageData->SetLevelMode(mode);
        FillData(stageData);
    }
}

// --- export ------------------------------------------------------------------------

void PopupStageEditor::RequestExport() {
    if (!IsValidate()) return;
    const engine::Handle<PopupStageEditor> self(this);
    PopupMes::Show("EXPORT", "Are you want to SAVE and EXPORT data", "Confirm", [self] {
        if (PopupStageEditor* me = self.Get()) {
            me->UpdateStageData(true);
            me->ExportCSV();
        }
    });
}

void PopupStageEditor::ExportCSV() {
    if (!stageData || !trackData) {
        UIToast::ShowError("Stage Data NULL");
        return;
    }
    // What the form shows, on copies: an export writes no live record.
    auto stage = std::make_shared<StageData>(*stageData);
    // Copying the stage copies its list of shared pointers, so the copied list still refers to the
    // live tracks. The edited track is cloned and swapped into that list; otherwise CopyForm would
    // write the form's addresses into the live record.
    auto track = std::make_shared<TrackData>(*trackData);
    std::replace(stage->trackDatas.begin(), stage->trackDatas.end(), trackData, track);
    CopyForm(*stage, *track);
    // A track the form made for a missing mode was never in the list, so the replacement above
    // found nothing to swap and the copy is added here.
    if (!stage->getTrack(stage->levelMode())) stage->trackDatas.push_back(track);
    stage->SetTrack(track);
    ExportFrom(stage, track);
}

void PopupStageEditor::Share(const StageData& stage, const std::string& path, const std::string& log) {
    UIManager::Share(stage.name, stage.fileNameById() + ".csv", "Level Data", path, "text/*");
    DebugMode::Log(log);
}

// The source is chosen in a fixed order: the simple option first, then the form of the level
// address. Empty builds the level from the notes, text holding "http" is downloaded, a bare name
// such as "level1" takes the packaged level, and "/data/a.csv" is shared as it stands. The web
// test must come before the slash test, because web addresses contain slashes too.
void PopupStageEditor::ExportFrom(const StagePtr& stage, const TrackPtr& track) {
    const engine::Handle<PopupStageEditor> self(this);
    // Makes the callback for the generator's result, with its own log text. It owns the stage
    // copy, which may be needed after ExportFrom returns, and an empty path means the export
    // failed. A good path is put into the level field but reaches the track only with a later
    // save.
    const auto onPath = [self, stage](std::string log) {
        return [self, stage, log](const std::string& path) {
            PopupStageEditor* me = self.Get();
            if (path.empty()) {
                UIToast::ShowError("Export Unsuccessful!");
                return;
            }
            if (me != nullptr) {
                SetTextOf(me->levelUrl, path);
                me->Share(*stage, path, log);
            }
        };
    };
    LevelGenerate* generator = LevelGenerate::instance();
    const std::string& url = track->urlLevel;
    // Only the first two branches call the generator object. The address branches use static
    // helpers, so they still work when no generator exists.
    if ((exportOptionSimple || url.empty()) && generator == nullptr) {
        UIToast::ShowError("Export Unsuccessful!");
    } else if (exportOptionSimple) {
        generator->ExporLevelSimpleData(*stage, onPath("Export Simple Data"), isSimpleHeight, defaultVibration);
    } else if (url.empty()) {
        generator->ExportBuildInOrDefault(*stage, AutoLevelDifficult, onPath("Export From Midi"));
    } else if (url.find("http") != std::string::npos) {
        StartRoutine(ExportOnline(stage, url));
    } else if (url.find('/') == std::string::npos) {
        // Share needs the path of a file, so the packaged text is first written to the stage's
        // data file. An id that makes no usable file name gives an empty path and ends in the same
        // error.
        const std::string packaged = ResourceFinder::Find("Tracks/" + stage->fileNameById(), ResourceKind::Text);
        const std::optional<std::string> text = packaged.empty() ? std::nullopt : LevelGenerate::LoadLocalStringFile(packaged);
        const std::string path = DataPath(stage->fileNameById() + ".csv");
        if (!text || text->empty() || path.empty() || !LevelGenerate::SaveStringToFile(*text, path)) {
            UIToast::ShowError("File Level NOT FOUND");
            return;
        }
        Share(*stage, path, "Export Resource Level Data");
    } else {
        std::error_code code;
        // The overload with an error code does not throw, so an unreadable path, a missing file
        // and a directory all end in the message below.
        if (!std::filesystem::is_regular_file(url, code)) {
            UIToast::ShowError("File Level NOT FOUND");
            return;
        }
        Share(*stage, url, "Export Local Level Data");
    }
}

// Stage and address are taken by value because the coroutine goes on after ExportFrom has
// returned; references would outlive what they refer to.
engine::Routine PopupStageEditor::ExportOnline(StagePtr stage, std::string url) {
    // The text is shared with the download callback, so the callback's target stays valid
    // whichever of the two finishes last.
    auto text = std::make_shared<std::string>();
    co_await LevelGenerate::LoadTextFileOnline(url, [text](std::optional<std::string> got) { *text = got.value_or(""); });
    if (text->empty()) co_return;
    // Parsing only checks that the download is a level; the map is dropped and the text is saved
    // exactly as received.
    std::unique_ptr<LevelMap> map;
    if (!LevelGenerateExtention::TryParse(*text, map) || !map) {
        UIToast::ShowError("LoadLevelPattern download and load file online Error");
        co_return;
    }
    const std::string path = DataPath(stage->fileNameById() + ".csv");
    if (path.empty() || !LevelGenerate::SaveStringToFile(*text, path)) {
        UIToast::ShowError("Export Unsuccessful!");
        co_return;
    }
    Share(*stage, path, "Export Cloud Level Data");
}

// --- picked files ------------------------------------------------------------------

void PopupStageEditor::OnPickerCompleted(const std::string& data) {
    engine::Log::Info(Tag, "OnPickerCompleted: " + data);
    if (data.empty()) return;
    switch (pickType) {
        case FileType::Mp3: OnAudioPicked(data); break;
        case FileType::Mid:
            // The kind follows the picked name: "Song.MID" selects the MIDI entry, while a name
            // without ".mid", such as "song.bin", selects index 0, the easy chart.
            SetTextOf(midiUrl, data);
            // A MIDI file whatever the case of its extension.
            if (midiDropdown) midiDropdown->SetValue(Lower(data).find(".mid") != std::string::npos ? SmfIndex : 0);
            break;
        case FileType::Csv: SetTextOf(levelUrl, data); break;
    }
}

// The address enters the form only after the clip has loaded, so a file that cannot be played
// leaves every field as it was and shows the loader's error.
void PopupStageEditor::OnAudioPicked(const std::string& data) {
    const std::string address = "file://" + data;
    const std::string id = FileUtils::GetIdByPath(address);
    const std::string name = FileUtils::GetNameByPath(address);
    const engine::Handle<PopupStageEditor> self(this);
    const LoadCallback<AudioClipPtr> onLoaded = [self, address, id, name](AudioClipPtr clip, FileStatus status,
                                                                          const std::string& error) {
        PopupStageEditor* me = self.Get();
        if (me == nullptr) return;
        if (status != FileStatus::Success || !clip) {
            PopupMes::Show(std::string(ToString(status)), error, "Ok");
            return;
        }
        MusicManager::Init(nullptr, clip, true, 1.0f);
        SetTextOf(me->mp3Url, address);
        // A stage that already has an id keeps its texts; only an unnamed one takes its id, name
        // and description from the file.
        if (!TextOf(me->idStage).empty()) return;
        SetTextOf(me->idStage, id);
        // The name is the part before the first underscore and the description the part after the
        // last: "Moon_Live_Band" gives "Moon" and "Band". Without an underscore the whole text is
        // the name and the description is empty.
        const auto first = name.find('_');
        SetTextOf(me->nameStage, first == std::string::npos ? name : name.substr(0, first));
        SetTextOf(me->descStage, first == std::string::npos ? std::string() : name.substr(name.rfind('_') + 1));
    };
    StartRoutine(FileExtend::DOLoadAudioClip(onLoaded, address, name + ".mp3", true));
}

void PopupStageEditor::OnPickerFailed(const std::string& data) { UIToast::ShowError(data); }
