#pragma once
#include "platform/engine/Component.h"

// The missions' place in the scene; no flow tracks or grants missions yet.
class UIMissionManager : public engine::Component {};
