#pragma once

namespace engine {
class RectTransform;
}
class PopupStageEditor;

// The stage editor's form: texts, mode and note kind, the three addresses
// with their browse buttons, the export options and the two actions.
class StageEditorScreen {
public:
    static PopupStageEditor* Build(engine::RectTransform& root);
};
