#include "core/FeedbackBindings.h"

#include "content/SoundManager.h"
#include "core/FeedbackListenerManager.h"
#include "core/FeedbackManager.h"
#include "core/GSFeedbackListener.h"
#include "gameplay/EffectManager.h"
#include "platform/engine/GameObject.h"

engine::GameObject* FeedbackBindings::Place() {
    engine::GameObject* root = engine::GameObject::Create("Feedback");
    root->AddComponent<FeedbackManager>();
    // The run sends its judged hits; the particle effects answer them.
    auto* actions = root->AddComponent<FeedbackListenerManager>();
    actions->OnActionPerfect.AddForever(&EffectManager::PlayPerfectFx);
    actions->OnActionNormal.AddForever(&EffectManager::PlayNormal);
    auto* ends = root->AddComponent<GSFeedbackListener>();
    ends->OnComplete.AddForever([] { SoundManager::Play(CompleteSound); });
    ends->OnGameOver.AddForever([] { SoundManager::Play(GameOverSound); });
    return root;
}
