#include "gameplay/RoadTemplates.h"

#include "gameplay/EndFlat.h"
#include "gameplay/MoveActionSpot.h"
#include "gameplay/NoteComponent.h"
#include "gameplay/PoolManager.h"
#include "gameplay/RoadCompanions.h"
#include "gameplay/RoadFxComponent.h"
#include "gameplay/RoadLook.h"
#include "gameplay/RoadPiece.h"
#include "gameplay/RoadSegment.h"
#include "gameplay/RoadTile.h"
#include "level/NoteObjectType.h"
#include "level/TileType.h"
#include "platform/engine/Application.h"
#include "platform/physics/BoxCollider.h"
#include "gameplay/TileMoveForward.h"
#include "gameplay/TileMoveTrigger.h"
#include "gameplay/TileMovement.h"
#include "platform/physics/LayerMask.h"

#include <string>

namespace {
constexpr int TileTypeCount = 32;
// Layers below this are left to the engine and the interface.
constexpr int FirstGameLayer = 8;
constexpr std::size_t RenderVariants = 4;
const glm::vec3 SpotBox{1.0f, 2.0f, 0.5f};
const glm::vec3 NoteBox{0.8f, 0.6f, 0.4f};
// An obstacle ends the run only of a ball whose centre is on its lane: a thin
// core on the lane's middle line, as much narrower than the lane as the
// ball's box is wide (0.9) and a little more, meets a ball less than 0.49
// lanes off that line and never one standing on the next lane's tile.
const glm::vec3 ObstacleBox{0.08f, NoteBox.y, NoteBox.z};
const glm::vec3 EndFlatBox{5.0f, 0.6f, 2.0f};

void PutOnLayer(engine::GameObject& object, const char* name) {
    const int layer = RoadTemplates::Layer(name);
    if (layer >= 0) object.SetLayer(layer);
}

// Only the element values the game names are made; others have no template.
// A value without a name is written as its number, and no name starts with a
// digit.
bool IsNamedElement(const std::string& name) { return !name.empty() && (name[0] < '0' || name[0] > '9'); }
}  // namespace

int RoadTemplates::Layer(const char* name) { return engine::LayerMask::NameToLayer(name); }

void RoadTemplates::EnsureLayers() {
    int next = FirstGameLayer;
    for (const char* name : {TileLayer, NoteLayer, SpotLayer}) {
        if (Layer(name) >= 0) continue;
        while (next < engine::LayerMask::kLayerCount && !engine::LayerMask::LayerToName(next).empty()) ++next;
        if (next < engine::LayerMask::kLayerCount) engine::LayerMask::SetLayerName(next, name);
    }
}

engine::GameObject* RoadTemplates::Template(const char* name, engine::GameObject& holder) {
    return engine::GameObject::Create(name, &holder.transform());
}

engine::GameObject* RoadTemplates::TileTemplate(int type, engine::GameObject& holder) {
    engine::GameObject* tile = engine::GameObject::Create("Tile" + std::to_string(type), &holder.transform());
    PutOnLayer(*tile, TileLayer);
    RoadTile* own = tile->AddComponent<RoadTile>();
    engine::BoxCollider* box = tile->AddComponent<engine::BoxCollider>();
    // The top face at the tile's height; SetSize fits width and length.
    box->SetSize(glm::vec3(1.0f, TileHeight, 1.0f));
    box->SetCenter(glm::vec3(0.0f, -TileHeight * 0.5f, 0.0f));
    own->render = engine::GameObject::Create(RoadTile::RenderName, &tile->transform());
    // Hit effects of running tiles come from the effect pools; they are only
    // looked at, so where no frame is shown the tiles carry none.
    if (engine::Application::FramesShown()) {
        RoadFxComponent* fx = tile->AddComponent<RoadFxComponent>();
        fx->objectBase = own;
        fx->applyType = MoveType::Run;
        fx->useCallID = true;
        fx->fxObjects.push_back({0, ObjectState::DoActionPerfectLeft, nullptr, 0});
        fx->fxObjects.push_back({0, ObjectState::DoActionNormalLeft, nullptr, 0});
    }
    // Sliding floors move along under the ball.
    if (TileTypeName(static_cast<TileType>(type)).find("_M1_") != std::string_view::npos) {
        tile->AddComponent<TileMoveForward>()->tile = own;
        // The ball rides such a floor: it rests on it and rolls again off it.
        engine::GameObject* ride = engine::GameObject::Create("MoveTrigger", &tile->transform());
        engine::BoxCollider* zone = ride->AddComponent<engine::BoxCollider>();
        zone->SetSize(glm::vec3(1.0f, 0.6f, 1.0f));
        zone->SetCenter(glm::vec3(0.0f, 0.3f, 0.0f));
        zone->SetTrigger(true);
        ride->AddComponent<TileMoveTrigger>()->tile = own;
    }
    // Passed tiles drop away (only at the higher graphics levels).
    auto* drop = tile->AddComponent<TileMovement>();
    drop->tile = own;
    drop->applyState = ObjectState::Hide;
    drop->targetValue = glm::vec3(0.0f, -6.0f, 0.0f);
    drop->motionDuration = 0.6f;
    return tile;
}

engine::GameObject* RoadTemplates::NoteTemplate(NoteObjectType element, const std::string& name,
                                                engine::GameObject& holder) {
    engine::GameObject* note = engine::GameObject::Create("Note" + name, &holder.transform());
    PutOnLayer(*note, NoteLayer);
    NoteComponent* own = note->AddComponent<NoteComponent>();
    own->info.type = element;
    engine::BoxCollider* box = note->AddComponent<engine::BoxCollider>();
    const glm::vec3 size = IsObstacleObject(element) ? ObstacleBox : NoteBox;
    box->SetSize(size);
    box->SetCenter(glm::vec3(0.0f, size.y * 0.5f, 0.0f));
    box->SetTrigger(true);
    own->render = engine::GameObject::Create(NoteComponent::RenderName, &note->transform());
    return note;
}

void RoadTemplates::Build(PoolManager& pools, engine::GameObject& holder) {
    EnsureLayers();
    holder.SetActive(false);
    pools.roadSegmentTemplate = Template("RoadSegment", holder);
    pools.roadSegmentTemplate->AddComponent<RoadSegment>();
    pools.roadPieceTemplate = Template("RoadPiece", holder);
    pools.roadPieceTemplate->AddComponent<RoadPiece>();
    engine::GameObject* spot = Template("JumpSpot", holder);
    PutOnLayer(*spot, SpotLayer);
    engine::BoxCollider* spotBox = spot->AddComponent<engine::BoxCollider>();
    spotBox->SetSize(SpotBox);
    spotBox->SetTrigger(true);
    spot->AddComponent<MoveActionSpot>();
    pools.jumpPointTemplate = spot;
    for (int t = 1; t <= TileTypeCount; ++t) {
        const auto type = static_cast<TileType>(t);
        pools.tileObjectDatas.data.push_back({std::string(TileTypeName(type)), type, TileTemplate(t, holder)});
    }
    for (const NoteObjectType element : NamedNoteObjectTypes()) {
        const int e = static_cast<int>(element);
        if (e < 0 || e >= ElementLimit) continue;
        const std::string name = NoteObjectTypeName(element);
        if (!IsNamedElement(name)) continue;
        pools.noteObjectDatas.noteShapeDatas.emplace_back(element, NoteTemplate(element, name, holder));
    }
    for (std::size_t i = 0; i < RenderVariants; ++i) {
        pools.squareRender[i] = engine::GameObject::Create("Square" + std::to_string(i), &holder.transform());
        pools.circleRender[i] = engine::GameObject::Create("Circle" + std::to_string(i), &holder.transform());
    }
    pools.tileIcons[0] = Template("JumpFace", holder);
    pools.tileIcons[1] = Template("ForwardFace", holder);
    RoadLook::Dress(pools);
    RoadCompanions::Add(pools);
}

engine::GameObject* RoadTemplates::CreateEndFlat(engine::Transform* parent) {
    EnsureLayers();
    engine::GameObject* flat = engine::GameObject::Create("EndFlat", parent);
    // The flat's own road object: it survives being met, the level ends there.
    engine::GameObject* own = engine::GameObject::Create("EndNote", &flat->transform());
    PutOnLayer(*own, NoteLayer);
    NoteComponent* note = own->AddComponent<NoteComponent>();
    note->info.type = NoteObjectType::END;
    note->noteNeverDie = true;
    note->dieGC = false;
    engine::BoxCollider* box = own->AddComponent<engine::BoxCollider>();
    box->SetSize(EndFlatBox);
    box->SetTrigger(true);
    note->render = engine::GameObject::Create(NoteComponent::RenderName, &own->transform());
    engine::GameObject* fx = engine::GameObject::Create(EndFlat::EndFxName, &flat->transform());
    fx->SetActive(false);
    EndFlat* end = flat->AddComponent<EndFlat>();
    end->note = note;
    end->endFx = fx;
    RoadLook::DressEndFlat(*flat);
    return flat;
}
