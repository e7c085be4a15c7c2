#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace engine {
class Text;
}

// Two texts naming the current stage, refreshed on enabling, on a change of
// the stage selection and on a win.
class UIStageInfo : public engine::Component {
public:
    engine::Handle<engine::Text> stageName;
    engine::Handle<engine::Text> stageDescription;

    // Nothing while the configuration is not loaded.
    void FillData();

    void Visit(engine::FieldVisitor& v) override;

protected:
    void OnCreated() override;
    void OnEnabled() override;
};
