/*
 * Sets a floating text's words, then tweens its object to a height and runs the optional callback
 * once the move completes; a null text skips it all, callback included.
 */
#include "ui/SceneTextExtend.h"

#include "platform/engine/GameObject.h"
#include "platform/render/SceneText.h"
#include "platform/ui/UiTween.h"

void SceneTextExtend::DoMoveY(engine::SceneText* sceneText, const std::string& text, float yOffset,
                              float timeAnimation, std::function<void()> actionOnDone) {
    if (sceneText == nullptr) return;
    sceneText->text = text;
    engine::UiTween::MoveY(sceneText->gameObject(), yOffset, timeAnimation).OnComplete([actionOnDone] {
        if (actionOnDone) actionOnDone();
    });
}
