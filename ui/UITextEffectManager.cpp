/*
 * Shows short-lived texts from a pool of copies of one model label. DoAnimation takes a copy, sets
 * it up and starts three tweens on it; the end of the fade hands it to Recycle for a later call.
 * OnFirstFrame fills the pool, and Take makes further copies when it runs dry.
 */
#include "ui/UITextEffectManager.h"

#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "ui/GraphicExtend.h"

void UITextEffectManager::OnFirstFrame() {
    engine::Text* model = text.Get();
    if (model == nullptr) return;
    for (int i = 0; i < initialPoolSize; ++i) {
        engine::GameObject* copy = engine::GameObject::Instantiate(model->gameObject(), &transform());
        copy->SetActive(false);
        free.emplace_back(copy);
    }
    // Take may still copy the model later, when it is hidden, so DoAnimation activates whatever it
    // gets.
    model->gameObject().SetActive(false);
}

engine::GameObject* UITextEffectManager::Take() {
    while (!free.empty()) {
        // A pooled object may have been destroyed meanwhile; dead handles are dropped until a live
        // one turns up.
        engine::GameObject* object = free.back().Get();
        free.pop_back();
        if (object) return object;
    }
    engine::Text* model = text.Get();
    return model ? engine::GameObject::Instantiate(model->gameObject(), &transform()) : nullptr;
}

void UITextEffectManager::Recycle(engine::GameObject* label) {
    label->SetActive(false);
    free.emplace_back(label);
}

void UITextEffectManager::DoAnimation(const std::string& content, glm::vec4 color, glm::vec2 startPos, float offsetY,
                                      float time, int fontSize) {
    // A pop only shows and nothing reads it back: where nothing is drawn none is taken.
    if (!engine::Application::FramesShown()) return;
    engine::GameObject* object = Take();
    engine::Text* label = object ? object->GetComponent<engine::Text>() : nullptr;
    if (label == nullptr) return;
    object->SetActive(true);
    // A reused label keeps its last look, so size, text, colour and place are written anew each
    // time.
    label->fontSize = fontSize > 0 ? fontSize : defaultFontSize;
    label->text = content;
    label->color = color;
    object->transform().SetPosition({startPos, 0.0f});
    const engine::Handle<UITextEffectManager> self(this);
    const engine::Handle<engine::GameObject> held(object);
    GraphicExtend::DOOffsetY(label, offsetY, time, 0.2f);
    GraphicExtend::DOScale(label, time * 0.125f, 0.0f, 1.0f, 0.1f);
    // The three parts add up to time: 0.25 gives 0.03125 + 0.1875 + 0.03125. Recycling hangs on
    // this tween, so it must not end before the others.
    GraphicExtend::DOFadeInOut(label, time * 0.125f, time * 0.75f, time * 0.125f, 0.0f, 1.0f, 0.0f, true, [self, held] {
        UITextEffectManager* manager = self.Get();
        engine::GameObject* o = held.Get();
        if (manager && o) manager->Recycle(o);
    });
}
