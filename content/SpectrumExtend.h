#pragma once
#include "content/AudioSourceComponent.h"
#include "core/GameState.h"
#include "platform/audio/FFTWindow.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Handle.h"
#include "platform/engine/StaticInstance.h"

#include <cstdint>
#include <vector>

// Makes the menus pulse with the song preview: a beat whenever the spectrum's
// peak passes three quarters of a slowly sinking running maximum.
class SpectrumExtend : public engine::Component, public engine::StaticInstance<SpectrumExtend> {
public:
    enum class AnalysisIn : std::int32_t { None = 0, EachFrame = 1, AfterFrame = 2 };
    using RhythmEvent = engine::Event<>;
    using ValueEvent = engine::Event<float>;

    engine::Handle<AudioSourceComponent> audioSource;
    AnalysisIn analysis = AnalysisIn::AfterFrame;
    std::vector<GameState> onlyWork{GameState::LoadGame, GameState::Idle};
    engine::FFTWindow method = engine::FFTWindow::Blackman;
    int channelValue = 2048;
    int spectrumQuantity = 128;
    int halfValue = 64;
    int musicDataScale = 5;
    float sensibility = 5.0f;
    // The sensibility the song list's pulse analyses with: the bundled songs
    // are quiet, and at the default one their scaled peaks stay under minValue.
    static constexpr float SongSensibility = 30.0f;
    float minValue = 1.5f;
    float maxInterval = 0.05f;
    float lastValue = 0.0f;
    float maxValue = 0.0f;
    float remainingTime = 0.0f;
    bool rhythmSurpassed = false;
    std::vector<float> spectrumLeftData;
    std::vector<float> spectrumList;

    RhythmEvent& OnRhythm() { return onRhythm; }
    static ValueEvent OnRhythmHandle;
    static ValueEvent OnValueHandle;
    static ValueEvent OnAudioTimeChanged;

    static void ResetStatics();

protected:
    void OnCreated() override;
    void OnFrame() override;
    void OnLateFrame() override;

private:
    bool ShouldRun() const;
    // The source keeps what it puts out only while this may read it.
    void KeepSourceOutput();
    void Step();
    void Analyse();
    float ReadPeak(const engine::AudioSource& source);

    RhythmEvent onRhythm;
};
