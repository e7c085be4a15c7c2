#pragma once
#include "gameplay/ObjectState.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ObjectBase;

// Plays a shared effect pool by name when a road object enters one of
// PlayerStates: for effects many objects make at once.
class AudioFxPoolComponent : public engine::Component {
public:
    engine::Handle<ObjectBase> objectBase;
    std::vector<ObjectState> PlayerStates;
    std::string soundName;

    AudioFxPoolComponent() = default;
    AudioFxPoolComponent(const AudioFxPoolComponent& other);
    std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<AudioFxPoolComponent>(*this); }

protected:
    void OnCreated() override;

private:
    void HandleState(std::int32_t value) const;

    // In a copy, how many parents up the watched object sits; -1 keeps the
    // handle as it is (it points outside the copied tree).
    int objectBaseDepth = -1;
};
