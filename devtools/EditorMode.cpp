/*
 * Holds the global edit mode, a static value that can be read without an instance, and spreads a
 * change of it to listeners, the toggle, the object group and the preferences. Changes run through
 * SetEditType, which compares with the last announced value so that a repeat stops early. The
 * component brings back the stored mode on its first frame, in developer mode only, and falls to
 * None when developer mode ends.
 */
#include "devtools/EditorMode.h"

#include "devtools/DebugMode.h"
#include "platform/engine/FieldVisitor.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/StaticReset.h"
#include "platform/store/Preferences.h"
#include "platform/ui/Toggle.h"

EditorModeType EditorMode::editType = EditorModeType::None;
EditorModeType EditorMode::lastEditType = EditorModeType::None;
EditorMode::EditorModeChangedDelegate EditorMode::EditorModeChanged;

namespace {
const engine::StaticReset::Entry resetStatics{&EditorMode::ResetStatics};

// A stored value comes from a file: anything unknown counts as normal play.
EditorModeType FromStored(int value) {
    // The enum runs without a gap from 0 to 2, so two bounds are enough: 2 gives Editor, 3 or -1
    // gives None. A value added above Editor needs a wider check.
    const bool known =
        value >= static_cast<int>(EditorModeType::None) && value <= static_cast<int>(EditorModeType::Editor);
    return known ? static_cast<EditorModeType>(value) : EditorModeType::None;
}
}  // namespace

void EditorMode::ResetStatics() {
    editType = EditorModeType::None;
    lastEditType = EditorModeType::None;
    EditorModeChanged.Clear();
}

void EditorMode::Visit(engine::FieldVisitor& v) {
    v("PreviewModeToggle", PreviewModeToggle), v("EditModeGroup", EditModeGroup);
}

void EditorMode::SetEditType(EditorModeType type) {
    editType = type;
    if (type == lastEditType) return;
    // Recorded before the event goes out, so a listener that sets the same value again returns
    // early instead of announcing it in a loop.
    lastEditType = type;
    if (!EditorModeChanged.empty()) EditorModeChanged.Invoke(type);
    EditorMode* self = instance();
    if (self == nullptr) return;
    if (type == EditorModeType::Preview) self->previewModeIsOnEvent.Invoke();
    else self->previewModeIsOffEvent.Invoke();
    self->ShowOnToggle(type);
    self->EditChanged(type);
    engine::Preferences::SetInt(self->gameObject().name(), static_cast<int>(type));
    engine::Preferences::Save();
}

void EditorMode::EditChanged(EditorModeType type) {
    const bool show = type > EditorModeType::None;
    for (const auto& object : EditModeGroup)
        if (engine::GameObject* shown = object.Get()) shown->SetActive(show);
}

void EditorMode::ShowOnToggle(EditorModeType type) {
    engine::Toggle* toggle = PreviewModeToggle.Get();
    if (toggle == nullptr) return;
    // The toggle's own change must not set the value a second time.
    settingToggle = true;
    // For Editor the toggle goes off; without the guard its listener would ask for None and undo
    // the value just set.
    toggle->SetIsOn(type == EditorModeType::Preview);
    settingToggle = false;
}

void EditorMode::OnCreated() {
    SetInstance(this);
    lastEditType = EditorModeType::None;
    // The preview exists only in developer mode; the subscription ends with the component.
    DebugMode::OnDebugModeChanged.Add(*this, [](bool on) {
        if (!on) SetEditType(EditorModeType::None);
    });
}

void EditorMode::OnFirstFrame() {
    // A player's start never restores a preview: it would block steering.
    const EditorModeType stored = FromStored(engine::Preferences::GetInt(gameObject().name(), 0));
    SetEditType(DebugMode::isDebugMode ? stored : EditorModeType::None);
    // SetEditType returns early for None, the value OnCreated left as last announced, so toggle
    // and group are brought in line here by hand.
    ShowOnToggle(editType);
    if (engine::Toggle* toggle = PreviewModeToggle.Get()) {
        toggle->onValueChanged.Add(*this, [this](bool on) {
            if (!settingToggle) SetEditType(on ? EditorModeType::Preview : EditorModeType::None);
        });
    }
    EditChanged(editType);
}

void EditorMode::OnDestroyed() { ClearInstance(this); }
