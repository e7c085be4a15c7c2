#pragma once
#include "gameplay/ObjectState.h"
#include "platform/engine/Component.h"
#include "platform/engine/FieldVisitor.h"
#include "platform/engine/Handle.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ObjectBase;

// Plays a shared effect pool by name when a road object enters one of
// PlayerStates: for effects many objects make at once.
class AudioFxPoolComponent : public engine::Cloneable<AudioFxPoolComponent> {
public:
    engine::Handle<ObjectBase> objectBase;
    std::vector<ObjectState> PlayerStates;
    std::string soundName;

    void Visit(engine::FieldVisitor& v) override { v("objectBase", objectBase); }

protected:
    void OnCreated() override;

private:
    void HandleState(std::int32_t value) const;
};
