#include "gameplay/PlayerFactory.h"

#include "gameplay/PlayerController.h"
#include "gameplay/PlayerFxComponent.h"
#include "gameplay/PlayerMoveController.h"
#include "gameplay/PlayerSkinChanged.h"
#include "gameplay/RoadLook.h"
#include "level/LevelMaths.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/LayerMask.h"

namespace {

// Layers below this are left to the engine and the interface.
constexpr int FirstGameLayer = 8;

// On the first free slot, so that whoever names first keeps their numbers.
void NameLayer(const char* name) {
    if (engine::LayerMask::NameToLayer(name) >= 0) return;
    for (int layer = FirstGameLayer; layer < engine::LayerMask::kLayerCount; ++layer) {
        if (!engine::LayerMask::LayerToName(layer).empty()) continue;
        engine::LayerMask::SetLayerName(layer, name);
        return;
    }
}

engine::GameObject* Child(const char* name, engine::GameObject& parent) {
    return engine::GameObject::Create(name, &parent.transform());
}

}  // namespace

void PlayerFactory::EnsureLayers() {
    RoadTemplates::EnsureLayers();
    NameLayer(BallLayer);
}

engine::GameObject* PlayerFactory::Create(engine::GameObject* parent) {
    EnsureLayers();
    engine::GameObject* player = engine::GameObject::Create("Player", parent ? &parent->transform() : nullptr);
    // Built inactive: the components wake up with every reference in place.
    player->SetActive(false);
    engine::GameObject* body = Child("Body", *player);
    body->SetLayer(engine::LayerMask::NameToLayer(BallLayer));
    engine::GameObject* render = Child("Render", *body);
    engine::GameObject* visual = Child("subRender", *render);
    RoadLook::DressBall(*visual);
    engine::GameObject* groupFx = Child("GroupFx", *body);
    engine::GameObject* trailFx = Child("JumpTrailFx", *body);
    engine::GameObject* landFx = Child("JumpEndFx", *body);
    trailFx->SetActive(false);
    landFx->SetActive(false);

    const engine::LayerMask notes = engine::LayerMask::GetMask({NoteLayer});
    const engine::LayerMask spots = engine::LayerMask::GetMask({SpotLayer});

    auto* move = body->AddComponent<PlayerMoveController>();
    move->configs = &LevelMaths::configs;
    move->Render = render;
    render->transform().SetLocalPosition(glm::vec3(0.0f, move->bodyRadius, 0.0f));
    move->subRender = visual;
    move->groupFx = groupFx;
    move->jumpTrailFx = trailFx;
    move->jumpEndFx = landFx;
    move->groundContact = spots;

    auto* controller = body->AddComponent<engine::CharacterController>();
    // The body's position is the ball's foot: it stands on the road point it
    // is given, and the ball's centre, its render root, is one radius up.
    controller->SetRadius(move->bodyRadius);
    controller->SetCenter(glm::vec3(0.0f, move->bodyRadius, 0.0f));
    // Notes and spots are met by queries, never stood on.
    controller->collisionMask = engine::LayerMask(~(notes.value | spots.value));

    auto* ball = player->AddComponent<PlayerController>();
    ball->moveController = move;
    ball->layerMask = notes;
    // A little narrower than a lane, so that a ball in the middle of its lane
    // does not also touch the notes of both neighbouring lanes (three notes
    // would overflow the two contact slots and could push its own note out);
    // tall enough to reach the notes standing on the tile under the ball, as
    // deep as one step's travel.
    ball->boxSize = glm::vec3(0.9f, 2.5f, 0.5f);
    ball->boxOffset = glm::vec3(0.0f, 0.5f, 0.0f);

    // The look: the selected ball's skin and the ball's effects.
    auto* fx = player->AddComponent<PlayerFxComponent>();
    fx->objectBase = ball;
    auto* skins = player->AddComponent<PlayerSkinChanged>();
    skins->ballRender = visual;
    skins->playerFx = fx;
    skins->moveController = move;
    RoadLook::DressBallEffects(*fx, *body);

    player->SetActive(true);
    return player;
}
