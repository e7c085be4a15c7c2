/*
 * Tallies enable and disable callbacks in two public counters a test can read; a clone starts both
 * at zero.
 */
#pragma once
#include "platform/engine/Component.h"

#include <memory>

// Counts its switches, copied with the template.
class SwitchCount : public engine::Component {
public:
    int on = 0;
    int off = 0;
    std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<SwitchCount>(); }

protected:
    void OnEnabled() override { ++on; }
    void OnDisabled() override { ++off; }
};
