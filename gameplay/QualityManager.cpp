/*
 * Turns a quality level into a resolution scale and an anti-aliasing setting, hands both to the
 * renderer and announces the level to listeners. The level is static, so it can be read without an
 * instance. On the first frame it comes from the stored preference or, failing that, from the
 * device's memory sizes. Later the slider's handler changes it through the same SetQuality,
 * refreshes the label and saves the choice.
 */
#include "gameplay/QualityManager.h"

#include "platform/engine/Log.h"
#include "platform/engine/StaticReset.h"
#include "platform/render/DeviceMemory.h"
#include "platform/render/Renderer.h"
#include "platform/store/Preferences.h"
#include "services/LocalizedManager.h"
#include "ui/UILocalizedText.h"
#include "ui/UISlider.h"

#include <algorithm>
#include <cmath>

// Neither the stored nor the automatic choice can yield Unknown, so SetQuality does not mistake
// the first one for a repeat and skip the renderer.
Quality QualityManager::quality = Quality::Unknown;
QualityManager::QualityDelegate QualityManager::OnQualityChanged;

namespace {
const engine::StaticReset::Entry resetStatics{&QualityManager::ResetStatics};

constexpr std::string_view Tag = "QualityManager";

struct RenderSettings {
    float dpiFactor;
    int antiAliasing;
};

RenderSettings SettingsFor(Quality quality) {
    switch (quality) {
        case Quality::Low: return {0.7f, 0};
        case Quality::Normal: return {0.8f, 0};
        case Quality::High: return {0.9f, 0};
        case Quality::Ultra: return {1.0f, 1};
        // Unknown draws with the same settings as Normal.
        default: return {0.8f, 0};
    }
}

Quality Clamped(int value) { return static_cast<Quality>(std::clamp(value, 0, 3)); }
}  // namespace

std::string_view ToString(Quality quality) {
    switch (quality) {
        case Quality::Unknown: return "Unknown";
        case Quality::Low: return "Low";
        case Quality::Normal: return "Normal";
        case Quality::High: return "High";
        case Quality::Ultra: return "Ultra";
    }
    return "";
}

void QualityManager::ResetStatics() {
    quality = ::Quality::Unknown;
    OnQualityChanged.Clear();
}

float QualityManager::ResolutionScaleOf(::Quality value) { return SettingsFor(value).dpiFactor; }

int QualityManager::AntiAliasingOf(::Quality value) { return SettingsFor(value).antiAliasing; }

void QualityManager::SetQuality(::Quality value) {
    if (value == quality) return;
    quality = value;
    const RenderSettings settings = SettingsFor(value);
    engine::Renderer::SetResolutionScale(settings.dpiFactor);
    engine::Renderer::SetAntiAliasing(settings.antiAliasing);
    engine::Log::InfoF(Tag, "ResolutionScalingFixedDPIFactor: {} antiAliasing {}", engine::Renderer::resolutionScale(),
                       engine::Renderer::antiAliasing());
    // Announced last, so a listener that reads the level or the renderer's settings finds the new
    // ones.
    OnQualityChanged.Invoke(static_cast<int>(value));
}

int QualityManager::QualityInt() { return std::clamp(static_cast<int>(quality), 0, 3); }

std::string QualityManager::TAG() { return instance() ? "[QualityManager] " : ""; }

::Quality QualityManager::AutoCheckQuality(int systemMemory, int graphicsMemory, Platform platform) {
    if (platform == Platform::Android) {
        // The Android system memory bounds are strict: 4096 with 1024 graphics fails the first
        // pair but passes the second, so High; 3072 with 768 fails both and gets Normal.
        if ((systemMemory > 4096 && graphicsMemory >= 1024) || (systemMemory > 3072 && graphicsMemory >= 768))
            return ::Quality::High;
        if (systemMemory > 2048 && graphicsMemory >= 512) return ::Quality::Normal;
        return ::Quality::Low;
    }
    if ((systemMemory >= 4096 && graphicsMemory >= 512) || (systemMemory >= 2048 && graphicsMemory >= 256))
        return ::Quality::High;
    if (systemMemory >= 1024 && graphicsMemory >= 128) return ::Quality::Normal;
    return ::Quality::Low;
}

void QualityManager::OnCreated() {
    SetInstance(this);
    // The level is named before the first language has loaded; once one
    // has, the label takes its key and follows every later language.
    LocalizedManager::onSetLocalized.Add(*this, [this](bool) { UpdateStatus(); });
}

void QualityManager::OnFirstFrame() {
    // Logged before SetQuality runs, so these are the values the renderer held beforehand.
    engine::Log::InfoF(Tag, "ResolutionScalingFixedDPIFactor Default: {} antiAliasing {}",
                       engine::Renderer::resolutionScale(), engine::Renderer::antiAliasing());
    // Any negative value leads to the automatic choice; a stored 7 is clamped to 3, Ultra.
    const int stored = engine::Preferences::GetInt(PreferenceKey, -1);
    if (stored < 0)
        SetQuality(AutoCheckQuality(engine::DeviceMemory::SystemMemorySize(),
                                    engine::DeviceMemory::GraphicsMemorySize()));
    else
        SetQuality(Clamped(stored));
    UISlider* slider = graphicSlider.Get();
    if (slider == nullptr) {
        engine::Log::Info(Tag, "[QualityManager] graphicSlider NULL");
        return;
    }
    slider->OnChangedAction([this](float value) { ValueChanged(value); });
    slider->SetValue(static_cast<float>(QualityInt()));
    UpdateStatus();
}

void QualityManager::ValueChanged(float value) {
    // The fraction is dropped: a slider at 2.9 picks 2, High.
    SetQuality(static_cast<::Quality>(static_cast<int>(std::trunc(value))));
    UpdateStatus();
    engine::Preferences::SetInt(PreferenceKey, std::clamp(QualityInt(), 0, 3));
    engine::Preferences::Save();
}

void QualityManager::UpdateStatus() {
    UILocalizedText* label = qualityStatus.Get();
    if (label == nullptr) return;
    if (LocalizedManager::localizedData.empty()) {
        label->SetText(std::string(ToString(quality)));
        return;
    }
    // The key ends in the clamped number, so High asks for base_Quality_2 and Unknown shares Low's
    // base_Quality_0.
    label->SetKey("base_Quality_" + std::to_string(QualityInt()));
    LocalizedManager::UpdateText(*label);
}
