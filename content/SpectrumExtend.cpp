/*
 * Finds beats in the playing song by comparing its spectrum peak with a running maximum, and
 * announces them through events. Each frame KeepSourceOutput matches the source to the quality
 * setting, and then Step runs from either the normal or the late frame, depending on the analysis
 * mode. Step decides when Analyse may look again; Analyse reads the peak, raises the maximum and
 * leaves rhythmSurpassed set for Step to consume.
 */
#include "content/SpectrumExtend.h"

#include "core/GameStateManager.h"
#include "gameplay/QualityManager.h"
#include "platform/audio/SpectrumAnalyzer.h"
#include "platform/engine/StaticReset.h"
#include "platform/engine/Time.h"

#include <algorithm>
#include <span>

SpectrumExtend::ValueEvent SpectrumExtend::OnRhythmHandle;
SpectrumExtend::ValueEvent SpectrumExtend::OnValueHandle;
SpectrumExtend::ValueEvent SpectrumExtend::OnAudioTimeChanged;

namespace {
// Beats in the first eighth of a second of the song are still detected and still start the pause,
// but they are not announced.
constexpr double kAnnounceAfter = 0.125;
constexpr double kTimeEventAfter = 1.0;

const engine::StaticReset::Entry resetStatics{&SpectrumExtend::ResetStatics};

}  // namespace

void SpectrumExtend::ResetStatics() {
    OnRhythmHandle.Clear();
    OnValueHandle.Clear();
    OnAudioTimeChanged.Clear();
}

void SpectrumExtend::OnCreated() {
    SetInstance(this);
    halfValue = spectrumQuantity / 2;
    // The platform reads power-of-two sizes only.
    const auto bins = static_cast<std::size_t>(std::max(0, channelValue));
    if (!engine::SpectrumAnalyzer::IsValidBinCount(bins)) channelValue = 2048;
    spectrumLeftData.assign(static_cast<std::size_t>(channelValue), 0.0f);
}

// Only visuals use the beats it finds, so it rests while nothing is drawn.
void SpectrumExtend::OnFrame() {
    if (RestsUnseen()) return;
    KeepSourceOutput();
    if (analysis == AnalysisIn::EachFrame && ShouldRun()) Step();
}

void SpectrumExtend::OnLateFrame() {
    if (RestsLateUnseen()) return;
    if (analysis == AnalysisIn::AfterFrame && ShouldRun()) Step();
}

// Runs before any analysis and whatever the game state, as it depends on quality alone. The setter
// is called only when the wanted value differs.
void SpectrumExtend::KeepSourceOutput() {
    AudioSourceComponent* component = audioSource.Get();
    if (component == nullptr) return;
    const bool wanted = QualityManager::Quality() > Quality::Normal;
    if (component->source().keepsOutput() != wanted) component->source().SetKeepOutput(wanted);
}

bool SpectrumExtend::ShouldRun() const {
    if (QualityManager::Quality() <= Quality::Normal) return false;
    return std::find(onlyWork.begin(), onlyWork.end(), GameStateManager::CurrentState()) != onlyWork.end();
}

void SpectrumExtend::Step() {
    // After a beat, analysis pauses for maxInterval. With 0.02 s frames, 0.05 falls to 0.03, 0.01
    // and -0.01 over three steps, and the fourth analyses again. Without a beat the remainder
    // stays at or below zero, so every step analyses.
    if (remainingTime <= 0.0f) Analyse();
    if (rhythmSurpassed) {
        remainingTime = maxInterval;
        rhythmSurpassed = false;
    } else {
        // Per frame, not per second: the maximum sinks by a fixed step.
        maxValue = std::max(minValue, maxValue - maxInterval * 0.05f);
        remainingTime -= engine::Time::deltaTime();
    }
}

float SpectrumExtend::ReadPeak(const engine::AudioSource& source) {
    source.GetSpectrumData(spectrumLeftData, 0, method);
    spectrumList.clear();
    float peak = 0.0f;
    for (int i = 0; i < halfValue; ++i) {
        // Samples every musicDataScale-th bin. With the defaults that is bins 0, 5, 10 up to 315
        // of 2048, so only the lower part of the spectrum counts. The bounds check ends the loop
        // early for small spectra.
        const auto bin = static_cast<std::size_t>(i) * static_cast<std::size_t>(musicDataScale);
        if (bin >= spectrumLeftData.size()) break;
        spectrumList.push_back(spectrumLeftData[bin]);
        peak = std::max(peak, spectrumLeftData[bin]);
    }
    return peak;
}

void SpectrumExtend::Analyse() {
    const AudioSourceComponent* component = audioSource.Get();
    const engine::AudioSource* source = component ? &component->source() : nullptr;
    if (source != nullptr && source->isPlaying()) {
        lastValue = ReadPeak(*source) * sensibility;
        OnValueHandle.Invoke(lastValue);
    } else {
        lastValue = minValue;
    }
    // Raised before the test, so a new positive maximum always counts as a beat. With a maximum of
    // 4, a value of 3.2 passes the threshold of 3 and 2.9 does not.
    if (lastValue > maxValue) maxValue = lastValue;
    const double time = source ? source->time() : 0.0;
    if (lastValue > maxValue * 0.75f) {
        rhythmSurpassed = true;
        if (source != nullptr && time >= kAnnounceAfter) {
            onRhythm.Invoke();
            OnRhythmHandle.Invoke(lastValue);
        }
    }
    if (!OnAudioTimeChanged.empty() && source != nullptr && time >= kTimeEventAfter) {
        OnAudioTimeChanged.Invoke(static_cast<float>(time));
    }
}
