#include "devtools/EditorMode.h"

#include "devtools/DebugMode.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/StaticReset.h"
#include "platform/store/Preferences.h"

EditorModeType EditorMode::editType = EditorModeType::None;
EditorModeType EditorMode::lastEditType = EditorModeType::None;
EditorMode::EditorModeChangedDelegate EditorMode::EditorModeChanged;

namespace {
const engine::StaticReset::Entry resetStatics{&EditorMode::ResetStatics};

// A stored value comes from a file: anything unknown counts as normal play.
EditorModeType FromStored(int value) {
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

void EditorMode::SetEditType(EditorModeType type) {
    editType = type;
    if (type == lastEditType) return;
    lastEditType = type;
    if (!EditorModeChanged.empty()) EditorModeChanged.Invoke(type);
    EditorMode* self = instance();
    if (self == nullptr) return;
    engine::Preferences::SetInt(self->gameObject().name(), static_cast<int>(type));
    engine::Preferences::Save();
}

void EditorMode::OnCreated() {
    SetInstance(this);
    lastEditType = EditorModeType::None;
    // The preview exists only in developer mode.
    DebugMode::OnDebugModeChanged.Add(*this, [](bool on) {
        if (!on) SetEditType(EditorModeType::None);
    });
}

void EditorMode::OnFirstFrame() {
    SetEditType(FromStored(engine::Preferences::GetInt(gameObject().name(), 0)));
}
