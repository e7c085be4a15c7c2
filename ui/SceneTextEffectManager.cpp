#include "ui/SceneTextEffectManager.h"

#include "gameplay/ObjectPool.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/render/SceneText.h"
#include "ui/SceneTextExtend.h"

void SceneTextEffectManager::OnFirstFrame() {
    engine::SceneText* model = sceneText.Get();
    if (model == nullptr) return;
    ObjectPool::CreatePool(&model->gameObject(), initialPoolSize);
    model->gameObject().SetActive(false);
}

engine::SceneText* SceneTextEffectManager::DoAnimation(const std::string& text, glm::vec4 color, glm::vec3 startPos,
                                                       float offsetY, float time) {
    // A floating word only shows: where nothing is drawn none is spawned.
    if (!engine::Application::FramesShown()) return nullptr;
    engine::SceneText* model = sceneText.Get();
    if (model == nullptr) return nullptr;
    engine::GameObject* copy = ObjectPool::Spawn(&model->gameObject(), &transform(), startPos);
    engine::SceneText* label = copy ? copy->GetComponent<engine::SceneText>() : nullptr;
    if (label == nullptr) return nullptr;
    label->color = color;
    // Rise from where the copy stands: the height is absolute, so it is taken
    // in the world, wherever this manager stands.
    const float top = copy->transform().position().y + offsetY;
    const engine::Handle<engine::GameObject> held(copy);
    SceneTextExtend::DoMoveY(label, text, top, time, [held] {
        if (engine::GameObject* o = held.Get()) ObjectPool::Recycle(o);
    });
    return label;
}
