#pragma once
#include "content/AudioSourceComponent.h"
#include "platform/audio/AudioClip.h"
#include "platform/engine/Component.h"
#include "platform/engine/FieldVisitor.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"
#include "platform/engine/RoutineHandle.h"

#include <memory>

// One pre-rolled source: started silently and paused at the latency point,
// so that a play is only an unpause. After each play it re-arms itself once
// the clip has finished.
class AudioSourceFx : public engine::Component {
public:
    static constexpr double ArmTimeOut = 5.0;
    // Clips shorter than this play plainly: too short to pre-roll.
    static constexpr double ShortClip = 0.05;

    // The source on the object itself when unset.
    engine::Handle<AudioSourceComponent> audioSource;
    bool isReady = false;
    engine::NotCloned<engine::RoutineHandle> armingRoutine;
    // Seconds: where the source waits, paused.
    float pauseTime = 0.0f;

    bool IsMute() const;
    void SetIsMute(bool mute);

    void Init(std::shared_ptr<engine::AudioClip> clip);
    void MakeAudioReady();
    void Play(float volume);
    void PlayAtTime(float volume, float attime);
    void PlayAtTimeDelay(float volume, float attime, float delay);
    void DestroySource();

    // Arms the source after waitToPooling seconds; stops the running arming first.
    void StartArming(float waitToPooling);
    bool isArming() const { return armingRoutine.IsRunning(); }

    void Visit(engine::FieldVisitor& v) override {
        v("audioSource", audioSource, engine::FieldVisitor::Need::Optional);
    }

protected:
    void OnCreated() override;

private:
    engine::AudioSource* Source() const;
    const std::shared_ptr<engine::AudioClip>& Clip() const;
    engine::Routine IEMakeAudioReady(float waitToPooling);
    engine::Routine PlayDelayed(float volume, float attime, float delay);
    void Sound(float volume, double attime);
};
