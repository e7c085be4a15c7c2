/*
 * Gives the road's objects their visible parts out of a few shared meshes and materials. Shared
 * builds that kit on first use, and Dress, DressEndFlat and DressBall hang parts from it under the
 * pool templates, the end flat and the ball. FitTile later resizes the slab that Dress stored on a
 * tile, so a tile without one is left as it is. BallSkin builds a ball template once per name and
 * afterwards hands out the kept one. ResetStatics drops the kit, and the next call that needs it
 * builds a new one.
 */
#include "gameplay/RoadLook.h"

#include "gameplay/EnemyRagdoll.h"
#include "gameplay/JumpObjectFx.h"
#include "gameplay/SurfaceMoveComponent.h"
#include "gameplay/WallFxComponent.h"
#include "gameplay/NoteComponent.h"
#include "gameplay/NoteFxComponent.h"
#include "gameplay/PlayerAnimator.h"
#include "gameplay/PlayerFxComponent.h"
#include "gameplay/PoolManager.h"
#include "gameplay/RoadTemplates.h"
#include "gameplay/RoadTile.h"
#include "platform/engine/Application.h"
#include "platform/engine/StaticReset.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderQueue.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/ShapeMeshes.h"
#include "platform/render/TrailRenderer.h"

#include <functional>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string_view>

namespace {
using engine::Material;
using engine::Mesh;
using engine::ShapeMeshes;

// Taken off a slab's width and length by FitTile, so that neighbouring tiles show a seam between
// them.
constexpr float TileGap = 0.08f;

// What the looks share. The floor list follows the order of FloorColors, notes fills up one type
// at a time through NoteMaterial, and the skins are handles to scene objects, so each is tested
// with Get before use.
struct Kit {
    std::shared_ptr<Mesh> slab, disc, gem, diamond, spike, sphere, cube, cylinder, star;
    std::vector<std::shared_ptr<Material>> floor;
    std::map<int, std::shared_ptr<Material>> notes;
    std::shared_ptr<Material> ball, metal, wood, gold, endFloor;
    engine::Handle<engine::GameObject> skinHolder;
    std::map<std::string, engine::Handle<engine::GameObject>> skins;
};

// The kit sits in a function's static, so it exists whenever it is first asked for, and behind a
// pointer, so ResetStatics can empty it.
std::unique_ptr<Kit>& KitSlot() {
    static std::unique_ptr<Kit> kit;
    return kit;
}

const engine::StaticReset::Entry resetStatics{&RoadLook::ResetStatics};

// Floor kinds by the tile's action code: plain, dropping, double drop, sliding.
int FloorKind(TileType type) {
    // The first code found in the type's name decides, and a name with none of them counts as
    // plain. The result indexes both FloorColors and the kit's floor materials, so a new kind
    // needs a colour at the same place.
    const std::string_view name = TileTypeName(type);
    if (name.find("_DS_") != std::string_view::npos) return 1;
    if (name.find("_DD_") != std::string_view::npos) return 2;
    if (name.find("_M1_") != std::string_view::npos) return 3;
    return 0;
}

const glm::vec4 FloorColors[] = {
    {0.20f, 0.55f, 0.95f, 1.0f},  // plain
    {0.95f, 0.62f, 0.20f, 1.0f},  // drops once stepped on
    {0.90f, 0.30f, 0.35f, 1.0f},  // drops at once
    {0.25f, 0.85f, 0.70f, 1.0f},  // slides along
};

// Speed classes from slow to fast: cool to hot.
const glm::vec4 ClassColors[] = {
    {0.35f, 0.95f, 1.00f, 1.0f}, {0.40f, 1.00f, 0.45f, 1.0f}, {1.00f, 0.95f, 0.35f, 1.0f},
    {1.00f, 0.65f, 0.25f, 1.0f}, {1.00f, 0.40f, 0.80f, 1.0f}, {1.00f, 0.30f, 0.30f, 1.0f},
    {0.95f, 0.95f, 1.00f, 1.0f}, {0.85f, 0.85f, 0.85f, 1.0f},
};

// Builds the meshes and fixed materials on the first call and returns the same kit from then on.
// Note materials and ball skins are not made here but when they are first asked for.
Kit& Shared() {
    std::unique_ptr<Kit>& kit = KitSlot();
    if (kit) return *kit;
    kit = std::make_unique<Kit>();
    kit->slab = ShapeMeshes::BevelBox({1.0f, 1.0f, 1.0f}, 0.12f);
    kit->disc = ShapeMeshes::Prism(14, 1.0f);
    kit->gem = ShapeMeshes::Gem(8, 0.9f);
    kit->diamond = ShapeMeshes::Gem(4, 1.2f);
    kit->star = ShapeMeshes::Gem(5, 0.7f);
    kit->spike = ShapeMeshes::Spike(6, 1.0f);
    kit->sphere = Mesh::CreateSphere(20, 14);
    kit->cube = ShapeMeshes::BevelBox({1.0f, 1.0f, 1.0f}, 0.08f);
    kit->cylinder = Mesh::CreateCylinder(12);
    // One material per colour in the same order, so that a FloorKind value picks the matching one.
    for (const glm::vec4& color : FloorColors) kit->floor.push_back(Material::Create(color));
    kit->ball = Material::Create({1.0f, 1.0f, 1.0f, 1.0f});
    kit->metal = Material::Create({0.55f, 0.58f, 0.65f, 1.0f});
    kit->wood = Material::Create({0.45f, 0.30f, 0.18f, 1.0f});
    kit->gold = Material::Create({1.0f, 0.80f, 0.25f, 1.0f});
    kit->endFloor = Material::Create({0.92f, 0.92f, 0.98f, 1.0f});
    return *kit;
}

std::shared_ptr<Material> NoteMaterial(NoteObjectType type) {
    Kit& kit = Shared();
    // Indexing the map makes an empty slot for a type seen for the first time; the next line fills
    // it. Later notes of that type then get the same material.
    auto& slot = kit.notes[static_cast<int>(type)];
    if (!slot) slot = Material::Create(RoadLook::NoteColor(type));
    return slot;
}

// Hangs one mesh under the parent, with position, scale and angles all local to it, so the part
// follows whatever the parent does. Parts carry the common MeshName unless the caller renames
// them, as Guard does.
engine::GameObject* Part(engine::Transform& parent, const std::shared_ptr<Mesh>& mesh,
                         const std::shared_ptr<Material>& material, const glm::vec3& position, const glm::vec3& scale,
                         const glm::vec3& euler = glm::vec3(0.0f)) {
    engine::GameObject* part = engine::GameObject::Create(RoadLook::MeshName, &parent);
    part->transform().SetLocalPosition(position);
    part->transform().SetLocalScale(scale);
    part->transform().SetLocalEulerAngles(euler);
    part->AddComponent<engine::MeshRenderer>(mesh, material);
    return part;
}

// Note parts go under the note's render object if it has one, otherwise straight under the note.
engine::Transform* RenderOf(engine::GameObject& object) {
    const NoteComponent* note = object.GetComponent<NoteComponent>();
    engine::GameObject* render = note != nullptr ? note->Render() : nullptr;
    return render ? &render->transform() : &object.transform();
}

// Class notes take the values from 0 to XMAX. NoteColor relies on this check before it divides the
// value into a colour index.
bool IsClassNote(int value) { return value >= 0 && value <= static_cast<int>(NoteObjectType::XMAX); }

// Element effects of the effect manager, by note family.
enum ElementFx { GemFx = 0, DiamondFx = 1, ObstacleFx = 2, StarFx = 3 };

// Effects are only looked at: where no frame is shown, the notes carry none.
bool Drawn() { return engine::Application::FramesShown(); }

// Adds the effect component to the note itself rather than to its render object, and points it at
// the ObjectBase found there. The offset lifts the effect to 0.45, the height at which the class
// gems sit.
void BreakWith(engine::GameObject& note, int element) {
    if (!Drawn()) return;
    auto* fx = note.AddComponent<NoteFxComponent>();
    fx->objectBase = note.GetComponent<ObjectBase>();
    fx->elementFxIndex = element;
    fx->offset = {0.0f, 0.45f, 0.0f};
}

// A little figure beside a hammer: a ragdoll of two loose parts.
void Guard(engine::GameObject& note, const Kit& kit) {
    engine::GameObject* figure = engine::GameObject::Create("Enemy", &note.transform());
    figure->transform().SetLocalPosition({0.35f, 0.0f, 0.2f});
    // One material serves both parts of the figure, and each call makes its own.
    auto material = Material::Create({0.35f, 0.2f, 0.45f, 1.0f});
    const struct {
        const char* name;
        std::shared_ptr<Mesh> mesh;
        glm::vec3 at, size;
    } parts[] = {{"Body", kit.cube, {0.0f, 0.3f, 0.0f}, {0.28f, 0.45f, 0.2f}},
                 {"Head", kit.sphere, {0.0f, 0.68f, 0.0f}, glm::vec3(0.26f)}};
    std::vector<engine::Rigidbody*> bodies;
    for (const auto& part : parts) {
        engine::GameObject* piece = Part(figure->transform(), part.mesh, material, part.at, part.size);
        piece->SetName(part.name);
        auto* body = piece->AddComponent<engine::Rigidbody>();
        body->mass = 40.0f;
        // Kinematic bodies are not moved by forces or gravity, so the figure keeps its pose until
        // they are switched over.
        body->isKinematic = true;
        bodies.push_back(body);
    }
    auto* ragdoll = figure->AddComponent<EnemyRagdoll>();
    ragdoll->SetBodies(bodies);
    // The controller sits on the note, while the ragdoll sits on the figure below it; these two
    // links join them, which is why the ragdoll is made first.
    auto* enemy = note.AddComponent<EnemyFxController>();
    enemy->ragdoll = ragdoll;
    enemy->note = note.GetComponent<NoteComponent>();
    // The figure keeps its feet on the floor, also while the floor drops away.
    auto* feet = figure->AddComponent<SurfaceMoveComponent>();
    const int tiles = RoadTemplates::Layer(RoadTemplates::TileLayer);
    // A negative layer cannot be shifted into a mask, so the component then keeps the mask it has.
    // Layer 8, for example, would give 1 << 8 = 256.
    if (tiles >= 0) feet->sufaceLayer = engine::LayerMask(1u << static_cast<unsigned>(tiles));
    for (std::size_t i = 0; i < 2; ++i) {
        // Two origins one unit above the figure's feet, 0.1 before and behind its middle; index 0
        // is the front one.
        engine::GameObject* origin = engine::GameObject::Create(i == 0 ? "Front" : "Back", &figure->transform());
        origin->transform().SetLocalPosition({0.0f, 1.0f, i == 0 ? 0.1f : -0.1f});
        feet->rayOrigins[i] = origin;
    }
}

// Picks a look by type, and the first branch that fits wins. Meshes go under the render object,
// while components and the pieces that effects handle on their own go on or under the note.
// Branches that build effects stop early or skip them when no frames are shown.
void DressNote(engine::GameObject& note, NoteObjectType type) {
    Kit& kit = Shared();
    engine::Transform& at = *RenderOf(note);
    const std::shared_ptr<Material> own = NoteMaterial(type);
    const int value = static_cast<int>(type);
    using T = NoteObjectType;
    if (IsClassNote(value) || type == T::X1N || type == T::X8R || type == T::X8U || type == T::XHR ||
        type == T::XHU || type == T::X1B) {
        Part(at, kit.gem, own, {0.0f, 0.45f, 0.0f}, glm::vec3(0.55f));
        BreakWith(note, GemFx);
    } else if (IsDiamond(type) || (value >= static_cast<int>(T::D1) && value <= static_cast<int>(T::D16))) {
        Part(at, kit.diamond, own, {0.0f, 0.55f, 0.0f}, glm::vec3(0.38f));
        BreakWith(note, DiamondFx);
    } else if (type == T::X1Star) {
        Part(at, kit.star, own, {0.0f, 0.5f, 0.0f}, glm::vec3(0.6f, 0.6f, 0.6f), {90.0f, 0.0f, 0.0f});
        BreakWith(note, StarFx);
    } else if (type == T::X1Firework || type == T::B1) {
        Part(at, kit.sphere, own, {0.0f, 0.4f, 0.0f}, glm::vec3(0.5f));
    } else if (type == T::O1D) {
        // A brick wall across the lane with spikes on top; it bursts when met.
        for (float x : {-0.25f, 0.0f, 0.25f}) Part(at, kit.spike, own, {x, 0.9f, 0.0f}, {0.2f, 0.4f, 0.2f});
        // The bricks hang under the note and not under its render object, which is listed
        // separately in RenderObjects, so the two can be switched independently.
        engine::GameObject* pieces = engine::GameObject::Create(WallFxComponent::PiecesName, &note.transform());
        auto* wall = note.AddComponent<WallFxComponent>();
        wall->objectBase = note.GetComponent<ObjectBase>();
        if (const NoteComponent* own = note.GetComponent<NoteComponent>(); own && own->Render())
            wall->RenderObjects.emplace_back(own->Render());
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column) {
                // Columns lie 0.27 apart around the middle, and the odd row is shifted by 0.05
                // like laid bricks: row 0 has x at -0.27, 0 and 0.27, row 1 at -0.22, 0.05 and
                // 0.32. Bricks 0.25 wide leave a gap of 0.02.
                const float x = (static_cast<float>(column) - 1.0f) * 0.27f + (row % 2 == 0 ? 0.0f : 0.05f);
                engine::GameObject* brick = Part(pieces->transform(), kit.cube, own,
                                                 {x, 0.15f + static_cast<float>(row) * 0.27f, 0.0f}, {0.25f, 0.25f, 0.22f});
                auto* body = brick->AddComponent<engine::Rigidbody>();
                body->mass = 2.0f;
                // Kinematic, so the wall stands still although each brick has a body of its own.
                body->isKinematic = true;
                wall->rigidbodies.emplace_back(body);
            }
        BreakWith(note, ObstacleFx);
    } else if (type == T::O1S) {
        // A cluster of spikes across the lane.
        for (float x : {-0.25f, 0.0f, 0.25f}) Part(at, kit.spike, own, {x, 0.0f, 0.0f}, {0.28f, 0.7f, 0.28f});
        BreakWith(note, ObstacleFx);
    } else if (type == T::O2F || type == T::O2L || type == T::O2R) {
        // O2L and O2R tilt by the same angle to opposite sides, O2F stands upright; handle and
        // head share the lean.
        const float lean = type == T::O2L ? 25.0f : (type == T::O2R ? -25.0f : 0.0f);
        Part(at, kit.cylinder, kit.wood, {0.0f, 0.6f, 0.0f}, {0.12f, 0.6f, 0.12f}, {0.0f, 0.0f, lean});
        Part(at, kit.cube, own, {0.0f, 1.25f, 0.0f}, {0.7f, 0.35f, 0.35f}, {0.0f, 0.0f, lean});
        Guard(note, kit);
    } else if (type == T::BONUS || type == T::CP1 || type == T::CP2) {
        // A gate over the lane: two posts and a lintel.
        for (float x : {-0.45f, 0.45f}) Part(at, kit.cube, own, {x, 0.6f, 0.0f}, {0.12f, 1.2f, 0.12f});
        Part(at, kit.cube, own, {0.0f, 1.25f, 0.0f}, {1.05f, 0.14f, 0.16f});
        // The posts and lintel are there either way; only the glass and its effect need a shown
        // frame.
        if (!Drawn()) return;
        // The gate's glass: standing until the ball passes.
        auto glass = Material::Create({0.7f, 0.9f, 1.0f, 0.25f}, false);
        // Set on a material of its own, because the shared one would turn the posts and lintel of
        // the gate transparent too.
        glass->transparent = true;
        engine::GameObject* pane = Part(note.transform(), engine::SpriteRenderer::QuadMesh(), glass, {0.0f, 0.6f, 0.0f},
                                        {0.8f, 1.2f, 1.0f});
        // The name replaces the common MeshName, so that the pane can be told from the other
        // parts.
        pane->SetName(GateFxComponent::GlassName);
        pane->GetComponent<engine::MeshRenderer>()->sortingOrder = 1;
        auto* gate = note.AddComponent<GateFxComponent>();
        gate->objectBase = note.GetComponent<ObjectBase>();
        gate->glass = pane;
        gate->elementFxIndex = StarFx;
    } else if (type == T::X1L || type == T::XDR) {
        // The pad is part of the effect here, so without shown frames this note gets no mesh at
        // all.
        if (!Drawn()) return;
        // A jump mark: a pad with two lit arrows that flash out when taken.
        engine::GameObject* mark = engine::GameObject::Create(JumpObjectFx::MarkName, &at);
        auto* jump = note.AddComponent<JumpObjectFx>();
        jump->objectBase = note.GetComponent<ObjectBase>();
        jump->mark = mark;
        Part(mark->transform(), kit.cube, own, {0.0f, 0.15f, 0.0f}, {0.9f, 0.18f, 0.5f});
        for (float z : {-0.12f, 0.12f}) {
            engine::GameObject* arrow = engine::GameObject::Create("Arrow", &mark->transform());
            arrow->transform().SetLocalPosition({0.0f, 0.26f, z});
            // Turned a quarter about x, the sprites lie flat just above the pad instead of
            // standing upright.
            arrow->transform().SetLocalEulerAngles({90.0f, 0.0f, 0.0f});
            arrow->transform().SetLocalScale(glm::vec3(0.45f));
            auto* sprite = arrow->AddComponent<engine::SpriteRenderer>(engine::RenderQueue::SoftDot());
            sprite->size = {1.0f, 1.0f};
            sprite->color = {1.0f, 1.0f, 0.85f, 1.0f};
            sprite->sortingOrder = 1;
            jump->Light(*sprite);
        }
    } else if (type == T::R1 || type == T::R1N) {
        // The disc is thin along y, so a quarter turn about x stands it on edge, with its face
        // along the lane.
        Part(at, kit.disc, own, {0.0f, 0.55f, 0.0f}, {0.8f, 0.08f, 0.8f}, {90.0f, 0.0f, 0.0f});
    } else if (type != T::END && type != T::START) {
        Part(at, kit.gem, own, {0.0f, 0.4f, 0.0f}, glm::vec3(0.35f));
    }
}

}  // namespace

glm::vec4 RoadLook::NoteColor(NoteObjectType type) {
    using T = NoteObjectType;
    const int value = static_cast<int>(type);
    // Four values share a colour: 0 to 3 take the first, 4 to 7 the second. With eight colours the
    // class values have to stay below 32.
    if (IsClassNote(value)) return ClassColors[value / 4];
    if (IsDiamond(type) || (value >= static_cast<int>(T::D1) && value <= static_cast<int>(T::D16)))
        return {0.70f, 0.95f, 1.00f, 1.0f};
    // Obstacles are settled before the switch, so they share one red whatever their type.
    if (IsObstacleObject(type)) return {0.85f, 0.12f, 0.15f, 1.0f};
    switch (type) {
    case T::BONUS: return {1.0f, 0.80f, 0.25f, 1.0f};
    case T::CP1:
    case T::CP2: return {0.35f, 1.0f, 0.55f, 1.0f};
    case T::X1Star:
    case T::X1B: return {1.0f, 0.85f, 0.2f, 1.0f};
    case T::X1Firework: return {1.0f, 0.45f, 0.85f, 1.0f};
    case T::B1: return {0.2f, 0.2f, 0.25f, 1.0f};
    case T::X1L:
    case T::XDR: return {0.55f, 0.85f, 1.0f, 1.0f};
    case T::X8R:
    case T::X8U:
    case T::XHR:
    case T::XHU: return {0.70f, 0.45f, 1.0f, 1.0f};
    default: return {0.8f, 0.8f, 0.9f, 1.0f};
    }
}

glm::vec4 RoadLook::TileColor(TileType type) { return FloorColors[FloorKind(type)]; }

// The reference points into the kit and holds only until ResetStatics; a caller that keeps a
// material longer should copy its shared pointer.
const std::vector<std::shared_ptr<engine::Material>>& RoadLook::FloorMaterials() { return Shared().floor; }

std::shared_ptr<engine::Material> RoadLook::BallMaterial() { return Shared().ball; }

// Goes through the tile and note templates and skips entries that have no template, and tiles
// without a RoadTile or render object. Each call adds parts without removing earlier ones, so it
// is meant to run once for a set of templates.
void RoadLook::Dress(PoolManager& pools) {
    Kit& kit = Shared();
    for (auto& entry : pools.tileObjectDatas.data) {
        engine::GameObject* tile = entry.template_.Get();
        if (tile == nullptr) continue;
        const bool circle = TileTypeName(entry.type).starts_with("Circle");
        RoadTile* own = tile->GetComponent<RoadTile>();
        if (own == nullptr || !own->render) continue;
        // The slab is kept on the tile for FitTile. It is lowered below the render object's
        // origin, a box by half of TileHeight and a disc by all of it. Width and length stay 1
        // until the tile is fitted.
        own->slab = Part(own->render->transform(), circle ? kit.disc : kit.slab,
                         kit.floor[static_cast<std::size_t>(FloorKind(entry.type))],
                         {0.0f, circle ? -RoadTemplates::TileHeight : -RoadTemplates::TileHeight * 0.5f, 0.0f},
                         {1.0f, RoadTemplates::TileHeight, 1.0f});
    }
    for (auto& entry : pools.noteObjectDatas.noteShapeDatas) {
        if (engine::GameObject* object = entry.template_.Get()) DressNote(*object, entry.type);
    }
}

void RoadLook::DressEndFlat(engine::GameObject& flat) {
    Kit& kit = Shared();
    // Centred at -0.3 and 0.6 thick, the platform has its top at height 0. The posts rise from
    // there to 3.0, and the lintel starts at 2.95, so they overlap slightly. The posts' outer
    // sides, 2.55 + 0.15 = 2.7, line up with the platform's edges.
    Part(flat.transform(), kit.slab, kit.endFloor, {0.0f, -0.3f, 0.0f}, {5.4f, 0.6f, 2.2f});
    // A gate the ball runs through onto the bonus road.
    for (float x : {-2.55f, 2.55f}) Part(flat.transform(), kit.cube, kit.gold, {x, 1.5f, 0.8f}, {0.3f, 3.0f, 0.3f});
    Part(flat.transform(), kit.cube, kit.gold, {0.0f, 3.1f, 0.8f}, {5.4f, 0.3f, 0.35f});
}

void RoadLook::DressBall(engine::GameObject& visual) {
    Kit& kit = Shared();
    Part(visual.transform(), kit.sphere, kit.ball, glm::vec3(0.0f), glm::vec3(0.9f));
}

void RoadLook::FitTile(RoadTile& tile, float width, float length) {
    engine::GameObject* slab = tile.slab.Get();
    if (slab == nullptr) return;
    engine::Transform* mesh = &slab->transform();
    const glm::vec3 scale = mesh->localScale();
    // The height set by Dress is kept. A tile 1 wide and 3 long gets 0.92 by 2.92, and one only
    // 0.1 wide gets 0.05 instead of 0.02, so a scale never reaches zero or turns negative. The
    // values replace the old ones, so fitting a reused tile again does not add up.
    mesh->SetLocalScale({std::max(0.05f, width - TileGap), scale.y, std::max(0.05f, length - TileGap)});
}

glm::vec4 RoadLook::BallColor(const std::string& name) {
    static const std::map<std::string, glm::vec4, std::less<>> named = {
        {"ball_default", {0.96f, 0.96f, 1.0f, 1.0f}}, {"ball_ember", {1.0f, 0.45f, 0.25f, 1.0f}},
        {"ball_mint", {0.45f, 1.0f, 0.75f, 1.0f}},    {"ball_violet", {0.7f, 0.5f, 1.0f, 1.0f}}};
    if (const auto found = named.find(name); found != named.end()) return found->second;
    // Any other ball still looks its own: a hue from its name.
    const float hue = static_cast<float>(std::hash<std::string>{}(name) % 360u) / 60.0f;
    // The hue runs from 0 to just under 6, one unit per sixth of the colour circle, and x is the
    // channel that rises or falls within it. A hue of 1.5 gives x = 0.5 and so the colour (0.5, 1,
    // 0).
    const float x = 1.0f - std::abs(std::fmod(hue, 2.0f) - 1.0f);
    const glm::vec3 rgb = hue < 1 ? glm::vec3(1, x, 0) : hue < 2 ? glm::vec3(x, 1, 0) : hue < 3 ? glm::vec3(0, 1, x)
                          : hue < 4 ? glm::vec3(0, x, 1) : hue < 5 ? glm::vec3(x, 0, 1) : glm::vec3(1, 0, x);
    // Three parts white to seven parts hue keeps the colour from being too harsh: (0.5, 1, 0)
    // becomes (0.65, 1, 0.3).
    return {glm::mix(glm::vec3(1.0f), rgb, 0.7f), 1.0f};
}

namespace {

using Velora::Data::BallLook;

// Makes a new material on each call, since every skin has its own colours. Glass halves the
// opacity whatever alpha the colour came with.
std::shared_ptr<Material> SkinMaterial(const BallLook& look, const glm::vec4& color) {
    auto material = Material::Create(color, look.material != BallMaterial::Glow);
    if (look.material == BallMaterial::Glass) {
        material->color.a = 0.5f;
        material->transparent = true;
    }
    return material;
}

// How far from the body's middle its surface lies along a direction: the
// nearest exit through a face of the scaled convex mesh.
float SurfaceAlong(const Mesh& mesh, const glm::vec3& scale, const glm::vec3& direction) {
    const auto& points = mesh.positions();
    const auto& indices = mesh.indices();
    float nearest = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        // Scaling the corners before taking the normal keeps the normal right under uneven scales.
        const glm::vec3 a = points[indices[i]] * scale;
        const glm::vec3 normal = glm::cross(points[indices[i + 1]] * scale - a, points[indices[i + 2]] * scale - a);
        // Either winding: the exits are the planes met ahead of the middle.
        const float facing = glm::dot(normal, direction);
        // A face parallel to the direction is never met, and dividing by zero is avoided.
        if (facing == 0.0f) continue;
        // Points on the face's plane have the same dot product with the normal as a, so t is where
        // the ray meets it; the normal's length and sign cancel out. For a cube with faces at 0.37
        // and direction (0.6, 0.8, 0), the planes are met at about 0.62 and 0.46, and 0.46 is the
        // exit. The direction has to have length 1 for t to be a distance.
        if (const float t = glm::dot(normal, a) / facing; t > 0.0f) nearest = std::min(nearest, t);
    }
    // With no face ahead, as for an empty mesh, the middle itself is returned.
    return nearest == std::numeric_limits<float>::max() ? 0.0f : nearest;
}

// The body and its accent parts, by shape.
void BuildBody(Kit& kit, engine::Transform& skin, const BallLook& look) {
    // Each shape adds its body part before any accent, because the shine below takes the skin's
    // first child to be the body.
    const auto body = SkinMaterial(look, look.body);
    auto accent = Material::Create(look.accent, look.material != BallMaterial::Glow);
    switch (look.shape) {
    case BallShape::Sphere:
        Part(skin, kit.sphere, body, glm::vec3(0.0f), glm::vec3(0.9f));
        // A band round the ball shows it rolling.
        Part(skin, kit.disc, accent, {0.0f, -0.02f, 0.0f}, {0.93f, 0.04f, 0.93f}, {0.0f, 0.0f, 90.0f});
        break;
    case BallShape::Gem:
        Part(skin, kit.gem, body, glm::vec3(0.0f), {0.95f, 0.95f, 0.95f});
        Part(skin, kit.disc, accent, glm::vec3(0.0f), {0.7f, 0.05f, 0.7f});
        break;
    case BallShape::Cube:
        Part(skin, kit.cube, body, glm::vec3(0.0f), glm::vec3(0.74f));
        // Three thin plates cross in the cube, one per axis. For x the scale is (0.1, 0.78, 0.78),
        // which stands 0.02 proud of the 0.74 cube on each side and shows as a stripe.
        for (const glm::vec3 axis : {glm::vec3(1, 0, 0), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1)})
            Part(skin, kit.cube, accent, glm::vec3(0.0f), glm::vec3(0.78f) * (glm::vec3(1.0f) - axis) + axis * 0.1f);
        break;
    case BallShape::Spiky:
        Part(skin, kit.sphere, body, glm::vec3(0.0f), glm::vec3(0.72f));
        for (const glm::vec3 euler : {glm::vec3(0, 0, 0), glm::vec3(180, 0, 0), glm::vec3(90, 0, 0),
                                      glm::vec3(-90, 0, 0), glm::vec3(0, 0, 90), glm::vec3(0, 0, -90)}) {
            engine::GameObject* spike = Part(skin, kit.spike, accent, glm::vec3(0.0f), {0.2f, 0.4f, 0.2f}, euler);
            // The spike is moved out along its own axis by turning (0, 0.3, 0) with its rotation;
            // the one turned 180 degrees about x ends at (0, -0.3, 0).
            spike->transform().SetLocalPosition(spike->transform().localRotation() * glm::vec3(0.0f, 0.3f, 0.0f));
        }
        break;
    case BallShape::Ringed:
        Part(skin, kit.sphere, body, glm::vec3(0.0f), glm::vec3(0.78f));
        Part(skin, kit.disc, accent, glm::vec3(0.0f), {1.3f, 0.05f, 1.3f}, {20.0f, 0.0f, 25.0f});
        break;
    }
    // The half transparent body lets this small core in the accent colour show through.
    if (look.material == BallMaterial::Glass) Part(skin, kit.sphere, Material::Create(look.accent), glm::vec3(0.0f), glm::vec3(0.4f));
    // A small bright spot on the body's surface, towards the light and the
    // camera, reads as a shine whatever the shape.
    if (look.material == BallMaterial::Glossy) {
        const engine::MeshRenderer* body = skin.GetChild(0)->gameObject().GetComponent<engine::MeshRenderer>();
        const glm::vec3 toLight = glm::normalize(glm::vec3(-0.3f, 0.85f, -0.45f));
        // Measured on the body's mesh at its actual scale, so the spot sits on a flat cube side as
        // well as on a sphere. Its centre lies on the surface and half of it sticks out.
        const float reach = SurfaceAlong(*body->mesh, skin.GetChild(0)->localScale(), toLight);
        Part(skin, kit.sphere, Material::Create({1.0f, 1.0f, 1.0f, 1.0f}, false), toLight * reach,
             glm::vec3(RoadLook::ShineSide));
    }
}

// Builds the jump trail and the rolling sparks under the skin and hands both to the animator,
// which has to be on the skin already.
void BuildTrails(PlayerAnimator& animator, const BallLook& look) {
    engine::Transform& skin = animator.transform();
    const glm::vec4& color = look.trail;
    engine::GameObject* jump = engine::GameObject::Create("Trail_Ball_Jump", &skin);
    auto* trail = jump->AddComponent<engine::TrailRenderer>();
    animator.jumpTrailsTransform = jump;
    animator.jumpTrails = {trail};
    // The trail fades from an opacity of 0.35 to nothing; the look's own alpha is not used.
    trail->colorGradient = engine::Gradient({color.r, color.g, color.b, 0.35f}, {color.r, color.g, color.b, 0.0f});
    trail->startWidth = look.trailWidth;
    engine::GameObject* rolling = engine::GameObject::Create("Trails", &skin);
    auto* sparks = rolling->AddComponent<engine::ParticleSystem>();
    sparks->startColor = {color.r, color.g, color.b, 0.6f};
    sparks->startSize = 0.12f;
    sparks->startSpeed = 0.6f;
    sparks->startLifetime = 0.5f;
    sparks->rateOverTime = look.sparks;
    // At a lifetime of 0.5 only about half a second's worth of sparks lives at once, so a rate of
    // 20 keeps some 10 alive under a cap of 20. A rate below 1 still leaves room for one particle.
    sparks->maxParticles = std::max(1, static_cast<int>(look.sparks));
    sparks->shapeRadius = 0.3f;
    sparks->playOnAwake = false;
    sparks->sizeOverLifetime = true;
    animator.normalTrails = {sparks};
}

}  // namespace

engine::GameObject* RoadLook::BallSkin(const std::string& name) {
    BallLook look;
    look.body = BallColor(name);
    // The accent is a darker, slightly bluer body colour: (1.0, 0.45, 0.25) becomes (0.6, 0.27,
    // 0.175), with alpha unchanged.
    look.accent = look.body * glm::vec4(0.6f, 0.6f, 0.7f, 1.0f);
    look.trail = look.body;
    return BallSkin(name, look);
}

engine::GameObject* RoadLook::BallSkin(const Velora::Data::BallData& ball) { return BallSkin(ball.ball, ball.look); }

engine::GameObject* RoadLook::BallSkin(const std::string& name, const Velora::Data::BallLook& look) {
    Kit& kit = Shared();
    // The name alone is the key, so a second call with another look still returns the first skin.
    // A handle that no longer resolves leads to a new build.
    if (engine::GameObject* made = kit.skins[name].Get()) return made;
    if (!kit.skinHolder.Get()) {
        engine::GameObject* holder = engine::GameObject::Create("BallSkins");
        // Skins are made under an inactive parent, so the templates themselves are neither drawn
        // nor run.
        holder->SetActive(false);
        kit.skinHolder = holder;
    }
    engine::GameObject* skin = engine::GameObject::Create(name, &kit.skinHolder->transform());
    auto* animator = skin->AddComponent<PlayerAnimator>();
    // The body goes before the trails, since it has to be the skin's first child.
    BuildBody(kit, skin->transform(), look);
    BuildTrails(*animator, look);
    kit.skins[name] = skin;
    return skin;
}

void RoadLook::DressBallEffects(PlayerFxComponent& fx, engine::GameObject& body) {
    // Makes a system that stays quiet until played, then throws all its particles at time 0 and
    // stops. The cap equals the burst, so 40 particles fit exactly once.
    const auto effect = [&body](const char* name, const glm::vec4& color, int count, float speed) {
        engine::GameObject* object = engine::GameObject::Create(name, &body.transform());
        object->transform().SetLocalPosition({0.0f, 0.4f, 0.0f});
        auto* system = object->AddComponent<engine::ParticleSystem>();
        system->loop = false;
        system->playOnAwake = false;
        system->rateOverTime = 0.0f;
        system->bursts = {{0.0f, count}};
        system->startColor = color;
        system->startSpeed = speed;
        system->startSize = 0.2f;
        system->startLifetime = 0.6f;
        system->maxParticles = count;
        system->sizeOverLifetime = true;
        return engine::Handle<engine::ParticleSystem>(system);
    };
    fx.doAction = effect("DoActionFx", {1.0f, 1.0f, 1.0f, 0.8f}, 10, 2.0f);
    fx.contact = effect("ContactFx", {0.6f, 0.9f, 1.0f, 0.8f}, 6, 1.0f);
    fx.hitTaken = effect("HitTakenFx", {1.0f, 0.3f, 0.3f, 0.9f}, 16, 3.0f);
    fx.die = effect("DieFx", {1.0f, 0.2f, 0.2f, 1.0f}, 40, 5.0f);
    fx.completed = effect("CompletedFx", {1.0f, 0.85f, 0.3f, 1.0f}, 40, 4.0f);
}

// Meshes and materials still held by renderers live on through their shared pointers; only the
// kit's own hold ends.
void RoadLook::ResetStatics() { KitSlot().reset(); }
