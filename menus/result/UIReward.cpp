/*
 * Kills the tweens filed under this component's instance id, then runs the caller's callback, even
 * if the kill throws a standard exception.
 */
#include "menus/result/UIReward.h"

#include "platform/engine/Log.h"
#include "platform/tween/TweenManager.h"

#include <exception>
#include <string>

// The first argument is ignored; an empty callback is allowed.
void UIReward::Show(int, Done onHideDone) {
    onHide = std::move(onHideDone);
    try {
        engine::TweenManager::Kill(std::to_string(InstanceId()));
    } catch (const std::exception& e) {
        engine::Log::Error("UIReward", std::string("Show: ") + e.what());
    }
    // The result must open whatever happened above.
    if (onHide) onHide();
}
