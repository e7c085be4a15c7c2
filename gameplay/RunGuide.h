#pragma once
#include "platform/engine/Component.h"

// Marks a point the run is guided by; it has no behaviour of its own.
class RunGuide : public engine::Cloneable<RunGuide> {
public:
    float timeSpace = 1.0f;
};
