#pragma once
#include "content/AudioSourceComponent.h"
#include "platform/audio/AudioClip.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"

#include <memory>

// One scene sound started muted and paused at load, so that its first real
// play needs no cold start.
class SoundFxInGame : public engine::Component {
public:
    engine::Handle<AudioSourceComponent> audioSource;
    std::shared_ptr<engine::AudioClip> audioClip;
    bool isPlayOneShot = false;
    bool isReady = false;
    bool pauseOnLoad = true;
    float timeReady = -1.0f;
    int countLoop = 0;
    int maxLoop = 10;

    void Play();

protected:
    void OnCreated() override;
    void OnFirstFrame() override;

private:
    engine::Routine WaitReady();
};
