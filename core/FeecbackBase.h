#pragma once
#include "platform/engine/Component.h"

// Common base of the components that react to feedback: one type to find
// them all by on an object.
class FeecbackBase : public engine::Component {};
