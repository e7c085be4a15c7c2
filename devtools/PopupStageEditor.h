#pragma once
// The developer's editor of one stage of the catalogue: its texts, level
// mode, note-file kind and file addresses; saves it into the catalogue,
// adds a track for a missing mode, fills addresses from picked files and
// exports its level file for sharing. Reached only in developer mode.
#include "core/LevelMode.h"
#include "core/MidiType.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"
#include "platform/engine/StaticInstance.h"
#include "platform/engine/Subscription.h"

#include <memory>
#include <string>

namespace engine {
class Button;
class Dropdown;
class InputField;
class Toggle;
}  // namespace engine
namespace Velora::Data {
struct StageData;
struct TrackData;
}  // namespace Velora::Data
class UIAnimation;

class PopupStageEditor : public engine::Component, public engine::StaticInstance<PopupStageEditor> {
public:
    enum class FileType { Mp3 = 0, Mid = 1, Csv = 2 };
    using StagePtr = std::shared_ptr<Velora::Data::StageData>;
    using TrackPtr = std::shared_ptr<Velora::Data::TrackData>;

    engine::Handle<UIAnimation> anim;
    engine::Handle<engine::InputField> nameStage, descStage, idStage;
    engine::Handle<engine::Dropdown> levelDropdown;
    engine::Handle<engine::InputField> mp3Url;
    engine::Handle<engine::Button> mp3Browse;
    engine::Handle<engine::InputField> midiUrl;
    engine::Handle<engine::Button> midiBrowse;
    engine::Handle<engine::Dropdown> midiDropdown;
    engine::Handle<engine::InputField> levelUrl;
    engine::Handle<engine::Button> levelBrowse;
    engine::Handle<engine::Button> exportButton;
    engine::Handle<engine::Button> updateButton;
    engine::Handle<engine::Toggle> exportSimpleDataToggle;
    engine::Handle<engine::Toggle> exportSimpHeightToggle;
    engine::Handle<engine::InputField> defaultVibrationInputField;

    StagePtr stageData;
    TrackPtr trackData;
    FileType pickType = FileType::Mp3;
    bool exportOptionSimple = false;
    bool isSimpleHeight = true;
    int defaultVibration = 1;

    static void Show(StagePtr stage);
    void Show();
    void New();
    void FillData(StagePtr data);
    bool IsValidate();
    // Copies the form into the stage and, unless exporting, saves it.
    void UpdateStageData(bool validateToExport);
    void ExportCSV();
    // The save and export requests of the two buttons (each asks first).
    void RequestSave();
    void RequestExport();
    void OnLevelModeChanged(int index);
    void OnPickerCompleted(const std::string& data);
    void OnPickerFailed(const std::string& data);

    // Dropdown index of a note-file kind, and back.
    static int MidiIndex(MidiType type);
    static MidiType MidiFromIndex(int index);
    // A vibration text: a whole number, else 0.
    static int ParseVibration(const std::string& text);

    void Visit(engine::FieldVisitor& v) override;

protected:
    void OnCreated() override;
    void OnFirstFrame() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnDestroyed() override;

private:
    // The mode the form stands for: the stage's own while the level dropdown
    // kept the index the fill gave it, so a Medium or Expert stage stays so.
    LevelMode FormLevelMode() const;
    // Another catalogue stage than this one already holds the id (any letter case).
    bool IdTaken(const std::string& id) const;
    bool Refuse(engine::InputField* field, const std::string& message);
    void CopyForm(Velora::Data::StageData& stage, Velora::Data::TrackData& track) const;
    void Share(const Velora::Data::StageData& stage, const std::string& path, const std::string& log);
    void ExportFrom(const StagePtr& stage, const TrackPtr& track);
    engine::Routine ExportOnline(StagePtr stage, std::string url);
    void OnAudioPicked(const std::string& data);
    void Pick(FileType type, const std::string& title, const std::string& mime);

    engine::Subscription pickCompleted;
    engine::Subscription pickFailed;
    int filledLevelIndex = 0;
    bool filling = false;
};
