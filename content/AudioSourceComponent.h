#pragma once
#include "platform/audio/AudioSource.h"
#include "platform/engine/Component.h"

#include <memory>

// Puts an engine audio source on a scene object, so that scene code can find
// it with GetComponent and it lives and dies with its object.
class AudioSourceComponent : public engine::Component {
public:
    AudioSourceComponent();
    // A copy carries the settings and the clip, not what is playing.
    AudioSourceComponent(const AudioSourceComponent& other);
    std::unique_ptr<engine::Component> Clone() const override;

    engine::AudioSource& source() { return *audio; }
    const engine::AudioSource& source() const { return *audio; }

protected:
    // A source flagged to play on load starts with its object's first frame.
    void OnFirstFrame() override;
    void OnDestroyed() override;

private:
    std::unique_ptr<engine::AudioSource> audio;
};
