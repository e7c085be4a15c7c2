#pragma once
// The shared game-test fixture under this folder's name.
#include "platform/engine/Application.h"
#include "platform/engine/StaticReset.h"
#include "platform/store/Preferences.h"
#include "platform/tween/TweenManager.h"
#include "tests/support/GameTest.h"

#include <algorithm>
#include <string>
#include <vector>

using DevtoolsTest = GameTest;
