#include "core/FeedbackBindings.h"

#include "content/AudioFxPool.h"
#include "content/AudioSourceComponent.h"
#include "content/SoundFxInGame.h"
#include "content/SoundFxManager.h"
#include "content/SoundManager.h"
#include "content/VibrationsController.h"
#include "core/FeedbackHandler.h"
#include "core/FeedbackHandlerManager.h"
#include "core/FeedbackListenerManager.h"
#include "core/FeedbackManager.h"
#include "core/GSFeedbackListener.h"
#include "core/GameStateFeedbackListener.h"
#include "core/GameStateManager.h"
#include "core/GameStatistics.h"
#include "gameplay/EffectManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"

namespace {

constexpr FeedbackState StarStates[] = {FeedbackState::Checkpoint_1, FeedbackState::Checkpoint_2,
                                        FeedbackState::Checkpoint_3};

// Each star the run earns: a success tap for a player who keeps vibration
// on; then the bus hears which star it was (the fireworks listen).
void BindStars(engine::GameObject& root) {
    for (const FeedbackState star : StarStates) {
        auto* handler = root.AddComponent<FeedbackHandler>();
        handler->feedbackState = star;
        handler->handleEvents.AddForever([] {
            VibrationsController* vibration = VibrationsController::Instance();
            if (vibration != nullptr && vibration->isOn() > 0) vibration->TriggerSuccess();
        });
    }
    // After its handlers, which it gathers when it is created.
    auto* stars = root.AddComponent<FeedbackHandlerManager>();
    const engine::Handle<FeedbackHandlerManager> manager(stars);
    GameStatistics::OnStarsChanged.Add(*stars, [manager](int earned) {
        // A continued run restores its stars at set-up: only new ones count.
        const GameState state = GameStateManager::CurrentState();
        if (earned < 1 || earned > 3 || (state != GameState::Play && state != GameState::WaitComplete)) return;
        FeedbackData data;
        data.i = earned;
        if (FeedbackHandlerManager* live = manager.Get()) live->DoFeedback(StarStates[earned - 1], data, true);
    });
}

// The run starts with a whoosh, primed at load so that it sounds at once.
void BindStartSound(engine::GameObject& root) {
    SoundFxManager* registry = SoundFxManager::manager();
    AudioFxPool* pool = registry != nullptr ? registry->Opened(FeedbackBindings::StartSound) : nullptr;
    if (pool == nullptr || !pool->clip) return;
    engine::GameObject* object = engine::GameObject::Create("StartSound", &root.transform());
    // Wired before it wakes: the sound takes its source when it is created.
    object->SetActive(false);
    auto* source = object->AddComponent<AudioSourceComponent>();
    source->source().SetClip(pool->clip);
    auto* sound = object->AddComponent<SoundFxInGame>();
    auto* onPlay = object->AddComponent<GameStateFeedbackListener>();
    onPlay->gameState = GameState::Play;
    const engine::Handle<SoundFxInGame> primed(sound);
    onPlay->listenEvents.AddForever([primed] {
        if (SoundFxInGame* live = primed.Get()) live->Play();
    });
    object->SetActive(true);
}

}  // namespace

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
    BindStars(*root);
    BindStartSound(*root);
    return root;
}
