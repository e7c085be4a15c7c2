#include "gameplay/StartGate.h"

#include "core/GameStateManager.h"
#include "gameplay/FadeMaterial.h"
#include "gameplay/TouchableItem.h"
#include "gameplay/TouchableManager.h"
#include "gameplay/TouchableObject.h"
#include "level/LevelManager.h"
#include "level/LevelMaths.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ShapeMeshes.h"

#include <algorithm>
#include <string>

namespace {

constexpr int Lanes = 5;
constexpr glm::vec4 Shard{0.75f, 0.9f, 1.0f, 1.0f};
// Knee-high to the camera, which looks over the gate at the road beyond.
constexpr float ShardHeight = 0.55f;
constexpr float FadeSeconds = 0.6f;
// Shards this far below the gate are long out of sight; past it they would
// only keep the physics busy falling for the rest of the song.
constexpr float SunkDepth = 30.0f;

engine::GameObject* Child(const std::string& name, engine::GameObject& parent) {
    return engine::GameObject::Create(name, &parent.transform());
}

}  // namespace

StartGate* StartGate::Create(engine::GameObject& ball) {
    engine::GameObject* root = engine::GameObject::Create(Name);
    auto* gate = root->AddComponent<StartGate>();
    gate->ball = &ball;
    auto* scenery = root->AddComponent<TouchableManager>();
    gate->scenery = scenery;
    engine::GameObject* shards = Child("Shards", *root);
    gate->shown = shards;
    const auto mesh = engine::ShapeMeshes::BevelBox({1.0f, 1.0f, 1.0f}, 0.08f);
    const float lane = LevelMaths::configs.columnNoteSpace > 0.0f ? LevelMaths::configs.columnNoteSpace : 1.0f;
    for (int k = 0; k < Lanes; ++k) {
        engine::GameObject* column = Child("Column" + std::to_string(k), *shards);
        column->transform().SetLocalPosition({static_cast<float>(k - Lanes / 2) * lane, 0.0f, 0.0f});
        auto* touched = column->AddComponent<TouchableObject>();
        for (int row = 0; row < Rows; ++row) {
            engine::GameObject* piece = Child("Shard" + std::to_string(row), *column);
            piece->transform().SetLocalPosition({0.0f, (static_cast<float>(row) + 0.5f) * ShardHeight, 0.0f});
            piece->transform().SetLocalScale({lane * 0.9f, ShardHeight * 0.92f, 0.3f});
            auto material = engine::Material::Create(Shard);
            material->transparent = true;
            piece->AddComponent<engine::MeshRenderer>(mesh, material);
            // A touched shard takes those above it with it.
            piece->AddComponent<TouchableItem>()->Level = row;
            piece->AddComponent<FadeMaterial>()->colorDuration = FadeSeconds;
        }
        touched->Init();
    }
    scenery->Init();
    shards->SetActive(false);
    return gate;
}

void StartGate::OnCreated() {
    GameStateManager::Listen(StatePhase::Scenery, *this, [this](GameState current, GameState) {
        if (current == GameState::Init) Hide();
        else if (current == GameState::Ready) PutUp();
    });
}

bool StartGate::Touched() const {
    const TouchableManager* pieces = scenery.Get();
    if (pieces == nullptr) return false;
    for (const auto& column : pieces->objects()) {
        if (!column) continue;
        for (engine::Transform* child : column->transform().children()) {
            const auto* body = child->gameObject().GetComponent<engine::Rigidbody>();
            if (body != nullptr && !body->isKinematic) return true;
        }
    }
    return false;
}

bool StartGate::Sunk() const {
    const TouchableManager* pieces = scenery.Get();
    if (pieces == nullptr) return false;
    float floor = transform().position().y;
    // Below the ball too, where a road runs downhill after the gate.
    if (const engine::GameObject* body = ball.Get()) floor = std::min(floor, body->transform().position().y);
    floor -= SunkDepth;
    for (const auto& column : pieces->objects()) {
        if (!column) continue;
        for (engine::Transform* child : column->transform().children())
            if (child->position().y > floor) return false;
    }
    return true;
}

void StartGate::OnFrame() {
    if (burst) {
        engine::GameObject* gate = shown.Get();
        if (gate != nullptr && gate->activeSelf() && Sunk()) gate->SetActive(false);
        // Burst and put away: nothing to watch until the gate is put up again.
        if (gate == nullptr || !gate->activeSelf()) RestFrames(true);
        return;
    }
    if (!Touched()) return;
    burst = true;
    const engine::GameObject* body = ball.Get();
    TouchableManager* pieces = scenery.Get();
    if (body == nullptr || pieces == nullptr) return;
    // From under and behind the ball: the shards fly on ahead, up and apart.
    pieces->Explotion(BurstForce, body->transform().position() - glm::vec3(0.0f, 1.5f, 1.0f), 0.0f);
}

void StartGate::Hide() {
    if (engine::GameObject* gate = shown.Get()) gate->SetActive(false);
    // Home while hidden, so the gate stands whole when it is put up.
    if (TouchableManager* pieces = scenery.Get()) pieces->ResetEnvironment();
}

void StartGate::PutUp() {
    engine::GameObject* body = ball.Get();
    engine::GameObject* gate = shown.Get();
    if (body == nullptr || gate == nullptr) return;
    glm::vec3 at = LevelMaths::GetPositionAttime(LevelManager::GetRealtime() + Lead);
    at.x = 0.0f;
    at.y = body->transform().position().y;
    transform().SetPosition(at);
    burst = false;
    gate->SetActive(true);
    RestFrames(false);
}
