/*
 * Sets up two effects in the scene: a colour flash on the player's ring and a floating word at
 * each successful hit. Place adds the flash only when it gets a player whose ring can be found;
 * the hit words are set up either way. Their manager listens to the player's hit event and passes
 * word, colour and position on to DoAnimation.
 */
#include "ui/SceneEffects.h"

#include "core/GameState.h"
#include "gameplay/NoteComponent.h"
#include "gameplay/PlayerController.h"
#include "platform/engine/GameObject.h"
#include "platform/render/SceneText.h"
#include "platform/render/SpriteRenderer.h"
#include "ui/SceneTextEffectManager.h"
#include "ui/Theme.h"
#include "ui/UIOnBeat.h"

namespace {

// The ring over the ball, named so by the character's builder.
engine::SpriteRenderer* Ring(engine::GameObject& player) {
    for (engine::SpriteRenderer* sprite : player.GetComponentsInChildren<engine::SpriteRenderer>(true))
        if (sprite->gameObject().name() == "Character") return sprite;
    return nullptr;
}

void PlaceBeatFlash(engine::GameObject& player) {
    engine::SpriteRenderer* ring = Ring(player);
    if (ring == nullptr) return;
    auto* flash = ring->gameObject().AddComponent<UIOnBeatColor>();
    // Rests as the ring is drawn and brightens by the beat's strength.
    flash->startColor = ring->color;
    flash->endColor = glm::vec4(1.0f);
    flash->spriteOnBeats.emplace_back(ring);
    flash->onlyBeatOn = GameState::Idle;
}

void PlaceHitWords() {
    engine::GameObject* root = engine::GameObject::Create("HitWords");
    auto* words = root->AddComponent<SceneTextEffectManager>();
    engine::GameObject* model = engine::GameObject::Create("Word", &root->transform());
    auto* text = model->AddComponent<engine::SceneText>();
    text->characterSize = 0.45f;
    words->sceneText = text;
    words->moveYOffset = 1.2f;
    words->timeAnimation = 0.45f;
    PlayerController::OnPlayerHitSuccess.Add(*words, [words](int, NoteComponent& note, bool isPerfect) {
        // DoAnimation takes a position local to the manager, and this one is in the world: the two
        // agree only while HitWords stands unmoved at the origin.
        const glm::vec3 at = note.transform().position() + glm::vec3(0.0f, 0.8f, 0.0f);
        words->DoAnimation(isPerfect ? SceneEffects::PerfectWord : SceneEffects::GoodWord,
                           isPerfect ? Theme::Color::star : Theme::Color::text, at);
    });
}

}  // namespace

// To be called once per scene, as a second call would add another listener and double the words.
void SceneEffects::Place(engine::GameObject* player) {
    if (player != nullptr) PlaceBeatFlash(*player);
    PlaceHitWords();
}
