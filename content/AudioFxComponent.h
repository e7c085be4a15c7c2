#pragma once
#include "content/AudioSourceFx.h"
#include "gameplay/ObjectState.h"
#include "platform/audio/AudioClip.h"
#include "platform/engine/FieldVisitor.h"
#include "platform/engine/Handle.h"

#include <cstdint>
#include <memory>
#include <vector>

class ObjectBase;

// A pre-rolled effect of its own on a road object: armed when the object is
// (re)initialised, sounded when the object enters one of PlayerStates.
class AudioFxComponent : public engine::Cloneable<AudioFxComponent, AudioSourceFx> {
public:
    // The running level's ball state while it is on the bonus road.
    static constexpr int FeverBallState = 4;

    engine::Handle<ObjectBase> objectBase;
    std::vector<ObjectState> PlayerStates;
    std::shared_ptr<engine::AudioClip> clip;
    float Volume = 1.0f;
    bool isInit = false;
    // Detached when armed, so the sound outlives its object being pooled.
    bool isBreakParent = true;
    bool playAtFeverTime = false;

    void Visit(engine::FieldVisitor& v) override {
        AudioSourceFx::Visit(v);
        v("objectBase", objectBase);
    }

protected:
    void OnCreated() override;
    void OnEnabled() override;

private:
    void HandleState(std::int32_t value);
    void Arm();
    bool Plays(std::int32_t value) const;

};
