/*
 * Ties a list of object handles to the graphics level by a strict comparison: with the default
 * threshold, Normal and up show them, Low and Unknown hide them.
 */
#pragma once
#include "gameplay/QualityManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Subscription.h"

#include <vector>

// Switches its objects on only above a graphics level.
class QualityListener : public engine::Component {
public:
    ::Quality onlyActiveThan = ::Quality::Low;
    std::vector<engine::Handle<engine::GameObject>> activeSceneObjects;

    void Apply(int quality);

protected:
    void OnCreated() override;
    void OnEnabled() override;

private:
    engine::Subscription listening;
};
