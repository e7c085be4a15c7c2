#include "gameplay/RoadCompanions.h"

#include "gameplay/EnemyRagdoll.h"
#include "gameplay/JumpObjectFx.h"
#include "gameplay/NoteActionByState.h"
#include "gameplay/NoteComponent.h"
#include "gameplay/NoteFxComponent.h"
#include "gameplay/NoteMovement.h"
#include "gameplay/NoteMovingComponent.h"
#include "gameplay/NoteRotateComponent.h"
#include "gameplay/ObjectActiveByState.h"
#include "gameplay/PoolManager.h"
#include "gameplay/RoadTile.h"
#include "gameplay/TileCurveMovement.h"
#include "gameplay/TileObjectActive.h"
#include "gameplay/TileScale.h"
#include "level/NoteObjectType.h"
#include "level/TileType.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderQueue.h"
#include "platform/render/SpriteRenderer.h"
#include "ui/Theme.h"

#include <memory>
#include <string_view>

namespace {

using engine::GameObject;
using T = NoteObjectType;

// A soft light lying on the tile's top face.
GameObject* Glow(GameObject& render, const char* name, const std::shared_ptr<engine::Material>& material) {
    GameObject* glow = GameObject::Create(name, &render.transform());
    glow->transform().SetLocalPosition({0.0f, 0.02f, 0.0f});
    glow->transform().SetLocalEulerAngles({90.0f, 0.0f, 0.0f});
    glow->transform().SetLocalScale({1.1f, 1.1f, 1.0f});
    glow->AddComponent<engine::MeshRenderer>(engine::SpriteRenderer::QuadMesh(), material)->sortingOrder = 1;
    return glow;
}

std::shared_ptr<engine::Material> GlowMaterial(const glm::vec4& color) {
    auto material = engine::Material::Create(color, false);
    material->transparent = true;
    material->mainTexture = engine::RenderQueue::SoftDot();
    return material;
}

struct Glows {
    std::shared_ptr<engine::Material> reach = GlowMaterial({1.0f, 1.0f, 1.0f, 0.45f});
    std::shared_ptr<engine::Material> perfect = GlowMaterial({glm::vec3(Theme::World::perfect), 0.6f});
};

// The tiles of the row within the ball's reach light up until it lands; a
// perfect landing leaves its tile glowing until the tile is passed.
void LightUp(RoadTile& tile, GameObject& render, const Glows& glows) {
    GameObject* reach = Glow(render, RoadCompanions::ReachName, glows.reach);
    reach->SetActive(false);
    auto* shown = tile.gameObject().AddComponent<ObjectActiveByState>();
    shown->objectBase = &tile;
    shown->_sceneObject = reach;
    shown->active = ObjectState::DoAction;
    // Left on, so that its switches hear the tile from its first use on.
    GameObject* perfect = Glow(render, RoadCompanions::PerfectName, glows.perfect);
    for (const auto& [state, on] : {std::pair{ObjectState::Init, false}, std::pair{ObjectState::DoActionPerfectLeft, true},
                                    std::pair{ObjectState::Hide, false}}) {
        auto* which = perfect->AddComponent<TileObjectActive>();
        which->tile = &tile;
        which->applyState = state;
        which->active = on;
    }
}

// By the tile's appear code: single and middle tiles grow in place, the
// outer tiles of a row sweep in from their side over an arc.
void Appear(RoadTile& tile, TileType type) {
    const auto [shape, appear, action, hide] = TileTypeParts(type);
    // Sliding floors place themselves along the ball's way.
    if (action == "M1") return;
    if (appear == "Si" || appear == "MiT") {
        auto* grow = tile.gameObject().AddComponent<TileScale>();
        grow->tile = &tile;
        grow->applyState = ObjectState::Show;
        grow->applyInitValue = true;
        grow->startValue = glm::vec3(0.25f);
        grow->targetValue = glm::vec3(1.0f);
        grow->motionDuration = 0.25f;
        return;
    }
    const float side = appear == "MiL" ? -1.0f : 1.0f;
    auto* sweep = tile.gameObject().AddComponent<TileCurveMovement>();
    sweep->tile = &tile;
    sweep->applyState = ObjectState::Show;
    sweep->applyInitValue = true;
    sweep->startValue = {side * 4.0f, -2.0f, 0.0f};
    sweep->controlPoint = {side * 1.5f, 0.8f, 0.0f};
    sweep->targetValue = glm::vec3(0.0f);
    sweep->motionDuration = 0.35f;
}

// A diamond springs up to meet the ball, at its height as the ball arrives.
void Lift(NoteComponent& note) {
    auto* lift = note.gameObject().AddComponent<NoteMovement>();
    lift->note = &note;
    lift->targetTranform = note.render;
    lift->applyState = ObjectState::DoAction;
    lift->applyInitValue = true;
    lift->targetValue = {0.0f, 0.35f, 0.0f};
    lift->motionDuration = 0.3f;
    lift->doNotWait = false;
}

// A hammer stands raised, to its side or back, and swings down into the
// lane just before the ball gets there; its figure follows the note.
void Swing(NoteComponent& note, NoteObjectType type) {
    auto* swing = note.gameObject().AddComponent<NoteRotateComponent>();
    swing->note = &note;
    swing->_transform = note.render;
    swing->applyState = ObjectState::DoAction;
    swing->applyInitValue = true;
    swing->startValue = type == T::O2L ? glm::vec3(0.0f, 0.0f, -65.0f)
                        : type == T::O2R ? glm::vec3(0.0f, 0.0f, 65.0f)
                                         : glm::vec3(60.0f, 0.0f, 0.0f);
    swing->motionDuration = 0.3f;
    swing->doNotWait = false;
    note.gameObject().AddComponent<DoActionElement>()->element = &note;
}

// A ring sways one lane to the right and back, from the first note heard
// after it is laid until it is laid again.
void Sway(NoteComponent& note) {
    auto* sway = note.gameObject().AddComponent<NoteMovingComponent>();
    sway->objectBase = &note;
    sway->targetRoadIndex = 3;
    sway->currentIndex = 1;
    sway->duration = 2.4f;
}

void Sparkle(NoteComponent& note) {
    if (!engine::Application::FramesShown()) return;
    GameObject* sparkle = GameObject::Create(RoadCompanions::SparkleName, &note.transform());
    sparkle->transform().SetLocalPosition({0.0f, 0.5f, 0.0f});
    auto* system = sparkle->AddComponent<engine::ParticleSystem>();
    system->loop = false;
    system->playOnAwake = false;
    system->duration = 0.6f;
    system->rateOverTime = 0.0f;
    system->bursts = {{0.0f, 14}};
    system->startColor = Theme::World::perfect;
    system->startSpeed = 1.6f;
    system->startSize = 0.14f;
    system->startLifetime = 0.6f;
    system->maxParticles = 14;
    system->sizeOverLifetime = true;
    auto* fx = note.gameObject().AddComponent<NoteFxByState>();
    fx->note = &note;
    fx->particle = system;
    fx->applyState = ObjectState::DoAction;
}

// A jump mark spent by the ball is lit again when it is set up for its next use.
void Relight(NoteComponent& note) {
    auto* mark = note.gameObject().GetComponent<JumpObjectFx>();
    if (mark == nullptr) return;
    auto* setUp = note.gameObject().AddComponent<NoteActionByState>();
    setUp->note = &note;
    setUp->applyState = ObjectState::Init;
    mark->lightOn = setUp;
}

void NoteCompanions(NoteComponent& note, NoteObjectType type) {
    // A lift or a swing moves only the note's render: where no frame is
    // shown, nothing reads it.
    const bool drawn = engine::Application::FramesShown();
    if (IsDiamond(type)) {
        if (drawn) Lift(note);
    } else if (type == T::O2F || type == T::O2L || type == T::O2R) {
        if (drawn) Swing(note, type);
    }
    else if (type == T::R1) Sway(note);
    else if (type == T::X1Star) Sparkle(note);
    else if (type == T::X1L || type == T::XDR) Relight(note);
}

}  // namespace

void RoadCompanions::Add(PoolManager& pools) {
    const Glows glows;
    // The glows are only looked at: where no frame is shown, the tiles carry
    // none, and their copies never switch them on and off.
    const bool drawn = engine::Application::FramesShown();
    for (auto& entry : pools.tileObjectDatas.data) {
        GameObject* object = entry.template_.Get();
        RoadTile* tile = object ? object->GetComponent<RoadTile>() : nullptr;
        GameObject* render = tile ? tile->render.Get() : nullptr;
        if (render == nullptr) continue;
        if (drawn) LightUp(*tile, *render, glows);
        Appear(*tile, entry.type);
    }
    for (auto& entry : pools.noteObjectDatas.noteShapeDatas) {
        GameObject* object = entry.template_.Get();
        if (NoteComponent* note = object ? object->GetComponent<NoteComponent>() : nullptr) NoteCompanions(*note, entry.type);
    }
}
