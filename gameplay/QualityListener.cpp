/*
 * Sets a list of objects active or inactive by comparing the quality level with a threshold, on
 * enabling and on announced changes.
 */
#include "gameplay/QualityListener.h"

void QualityListener::OnCreated() {
    listening = QualityManager::OnQualityChanged.Add([this](int quality) { Apply(quality); });
}

void QualityListener::OnEnabled() { Apply(static_cast<int>(QualityManager::Quality())); }

void QualityListener::Apply(int quality) {
    const bool on = quality > static_cast<int>(onlyActiveThan);
    for (const auto& handle : activeSceneObjects)
        if (engine::GameObject* object = handle.Get()) object->SetActive(on);
}
