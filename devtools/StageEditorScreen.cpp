/*
 * Builds the stage editor's popup in code: a dimmed backdrop with a fade, and on it a centred
 * column of rows. The editor component sits on the backdrop's object, and each control made here
 * is stored in its handles. The editor reads and binds those controls on its first frame, so the
 * starting values set here become its starting options.
 */
#include "devtools/StageEditorScreen.h"

#include "devtools/PopupStageEditor.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiBuilder.h"
#include "devtools/DevControls.h"
#include "ui/Theme.h"
#include "ui/UIAnimation.h"

namespace {

using engine::Anchor;
using engine::RectTransform;
using engine::UiBuilder;
using Type = Theme::Type;
using Gap = Theme::Gap;

// Adds one row to the form, as high as a quiet button. Its children stretch both ways, so a single
// field fills the row and several controls share it.
RectTransform* Line(RectTransform& form, const char* name) {
    RectTransform* row = UiBuilder::Item(form, name, {engine::FromContent, Theme::Button(Theme::Color::quiet).height}, {engine::FromContent, 0.0f});
    engine::StackStyle style = Theme::Stack(Gap::Small);
    style.expandAlong = true;
    style.expandAcross = true;
    UiBuilder::Row(*row, style);
    return row;
}

// An address with its browse button.
engine::InputField* Address(RectTransform& form, const char* name, const char* hint, engine::Handle<engine::Button>& browse,
                            const char* browseName) {
    // Two results come back: the text field as the return value and the button through the browse
    // handle. The name also labels the row, so "Mp3" makes a field called "Mp3Url".
    RectTransform* row = Line(form, name);
    engine::InputField* field = DevControls::Field(*row, (std::string(name) + "Url").c_str(), hint);
    browse = DevControls::Button(*row, browseName, "Browse", Theme::Color::second);
    return field;
}

}  // namespace

PopupStageEditor* StageEditorScreen::Build(RectTransform& root) {
    RectTransform* rect = UiBuilder::Node(root, "PopupStageEditor");
    UiBuilder::Panel(*rect, Theme::Plain(Theme::Color::dim, true));
    auto* anim = UIAnimation::AddPopupFade(rect->gameObject(), 0.15f, 0.15f);
    RectTransform* form = UiBuilder::Node(*rect, "Form", {Anchor::Centre, {1000.0f, 1500.0f}});
    UiBuilder::Panel(*form, Theme::Panel());
    UiBuilder::Column(*form, Theme::Stack(Gap::Small, Gap::Medium));

    auto* editor = rect->gameObject().AddComponent<PopupStageEditor>();
    editor->anim = anim;
    UiBuilder::Label(*UiBuilder::Item(*form, "Title", {engine::FromContent, 80.0f}, {engine::FromContent, 0.0f}),
                     Theme::Text(Type::Heading, Theme::Color::accent), "Stage editor");
    editor->idStage = DevControls::Field(*Line(*form, "IdLine"), "Id", "Stage id");
    editor->nameStage = DevControls::Field(*Line(*form, "NameLine"), "Name", "Name");
    editor->descStage = DevControls::Field(*Line(*form, "DescriptionLine"), "Description", "Description");
    RectTransform* kinds = Line(*form, "Kinds");
    // The order of both choice lists is a contract with the editor, which works with positions:
    // Hard must stay at 1 and the MIDI file at 2.
    editor->levelDropdown = DevControls::Choice(*kinds, "LevelMode", {"Easy", "Hard"});
    editor->midiDropdown = DevControls::Choice(*kinds, "MidiType", {"Chart Easy", "Chart SupperEasy", "MIDI file"});
    editor->mp3Url = Address(*form, "Mp3", "Audio address", editor->mp3Browse, "Mp3Browse");
    editor->midiUrl = Address(*form, "Midi", "Notes address", editor->midiBrowse, "MidiBrowse");
    editor->levelUrl = Address(*form, "Level", "Level address", editor->levelBrowse, "LevelBrowse");
    RectTransform* options = Line(*form, "ExportOptions");
    editor->exportSimpleDataToggle = DevControls::Toggle(*options, "ExportSimple", "Simple level");
    editor->exportSimpHeightToggle = DevControls::Toggle(*options, "SimpleHeight", "One height");
    // The editor takes its height option from this toggle on its first frame, so it must start
    // switched on to keep the default of isSimpleHeight.
    editor->exportSimpHeightToggle->SetIsOnWithoutNotify(true);
    editor->defaultVibrationInputField = DevControls::Field(*options, "DefaultVibration", "Vibration");
    // Matches the editor's own default vibration of 1, so the field shows the value in use.
    editor->defaultVibrationInputField->SetText("1");
    RectTransform* actions = Line(*form, "Actions");
    editor->exportButton = DevControls::Button(*actions, "Export", "Export", Theme::Color::quiet);
    editor->updateButton = DevControls::Button(*actions, "Save", "Save", Theme::Color::accent);
    engine::Button* close = DevControls::Button(*actions, "CloseEditor", "Close", Theme::Color::second);
    // Closing only hides the popup; nothing in the form is written to the stage.
    close->onClick.Add(*editor, [anim] { anim->Hide(); });
    return editor;
}
