#include "gameplay/QualityManager.h"

#include "platform/engine/Log.h"
#include "platform/engine/StaticReset.h"

#include <algorithm>

Quality QualityManager::quality = Quality::Unknown;
QualityManager::QualityDelegate QualityManager::OnQualityChanged;

namespace {
const bool registered = [] {
    engine::StaticReset::Register(&QualityManager::ResetStatics);
    return true;
}();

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
        default: return {0.8f, 0};
    }
}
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
    (void)registered;
    quality = ::Quality::Unknown;
    OnQualityChanged.Clear();
}

void QualityManager::SetQuality(::Quality value) {
    if (value == quality) return;
    quality = value;
    // The renderer has no resolution scaling yet; the settings are announced for it.
    const RenderSettings settings = SettingsFor(value);
    engine::Log::InfoF("QualityManager", "ResolutionScalingFixedDPIFactor: {} antiAliasing {}", settings.dpiFactor,
                       settings.antiAliasing);
    OnQualityChanged.Invoke(static_cast<int>(value));
}

int QualityManager::QualityInt() { return std::clamp(static_cast<int>(quality), 0, 3); }
