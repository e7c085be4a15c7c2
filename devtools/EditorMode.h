#pragma once
#include "devtools/EditorModeType.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Handle.h"
#include "platform/engine/StaticInstance.h"

#include <vector>

namespace engine {
class GameObject;
class Toggle;
}

// The developer switch between normal play and the level preview. The value
// is global and read directly by the road; the component remembers it in the
// preferences under its object's name and drops back to None when developer
// mode goes off.
class EditorMode : public engine::Component, public engine::StaticInstance<EditorMode> {
public:
    using EditorModeChangedDelegate = engine::Event<EditorModeType>;

    static EditorModeType editType;
    static EditorModeChangedDelegate EditorModeChanged;

    // On exactly while the value is Preview.
    engine::Handle<engine::Toggle> PreviewModeToggle;
    engine::Event<> previewModeIsOnEvent;
    engine::Event<> previewModeIsOffEvent;
    // Active while the value is above None.
    std::vector<engine::Handle<engine::GameObject>> EditModeGroup;

    static EditorModeType EditType() { return editType; }
    // Announces and stores only when the value differs from the last announced one.
    static void SetEditType(EditorModeType type);

    void ShowPreviewMode() { SetEditType(EditorModeType::Preview); }
    void EditChanged(EditorModeType type);

    void Visit(engine::FieldVisitor& v) override;

    static void ResetStatics();

protected:
    void OnCreated() override;
    void OnFirstFrame() override;
    void OnDestroyed() override;

private:
    void ShowOnToggle(EditorModeType type);

    bool settingToggle = false;

    static EditorModeType lastEditType;
};
