/*
 * Maps the graphics level to the shadow mode and shadow resolution of one light. The listener
 * handles changes of level, and the first frame applies the level already in force, so the light
 * is set even if no change is ever raised.
 */
#include "gameplay/LightingManager.h"

#include "gameplay/QualityManager.h"

void LightingManager::OnCreated() {
    listening = QualityManager::OnQualityChanged.Add([this](int quality) { Apply(quality); });
}

void LightingManager::OnFirstFrame() { Apply(static_cast<int>(QualityManager::Quality())); }

void LightingManager::Apply(int quality) {
    engine::Light* light = directLight.Get();
    if (light == nullptr) return;
    using engine::LightShadows;
    using engine::ShadowResolution;
    // A number that matches no case leaves the light as it was.
    switch (static_cast<Quality>(quality)) {
    case Quality::Low: light->shadows = LightShadows::None; light->shadowResolution = ShadowResolution::Low; break;
    case Quality::Normal: light->shadows = LightShadows::Hard; light->shadowResolution = ShadowResolution::Low; break;
    case Quality::High: light->shadows = LightShadows::Hard; light->shadowResolution = ShadowResolution::High; break;
    case Quality::Ultra:
        light->shadows = LightShadows::Soft;
        light->shadowResolution = ShadowResolution::VeryHigh;
        break;
    case Quality::Unknown:
        light->shadows = LightShadows::None;
        light->shadowResolution = ShadowResolution::FromQualitySettings;
        break;
    }
}
