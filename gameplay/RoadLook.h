#pragma once
#include "core/BallData.h"
#include "level/NoteObjectType.h"
#include "level/TileType.h"
#include "platform/engine/GameObject.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

#include <glm/vec4.hpp>

#include <memory>
#include <string>
#include <vector>

class PlayerFxComponent;
class PoolManager;
class RoadTile;

// How the road's objects look: meshes made in code and shared materials, one
// per tile kind and note family, so that every copy of a kind is drawn in one
// call and a road colour change recolours them all at once. Each kind reads
// at a glance: slabs and discs for the floor, gems to take, diamonds to
// collect, spikes and hammers to avoid, gates at the checkpoints.
class RoadLook {
public:
    static constexpr const char* MeshName = "Mesh";
    // The glossy shine's size, a small sphere centred on the body's surface.
    static constexpr float ShineSide = 0.14f;

    // Puts the meshes on the pool templates (their clones carry them along).
    static void Dress(PoolManager& pools);
    // The end flat's own platform and wall.
    static void DressEndFlat(engine::GameObject& flat);
    // The ball's sphere on its visual object.
    static void DressBall(engine::GameObject& visual);
    // The skin template of a ball of the catalogue, by its skin name: named
    // looks first, any other name gets its own colour. Lives under an
    // inactive holder until the scene is cleared.
    static engine::GameObject* BallSkin(const std::string& name);
    // A catalogue ball's skin, built from its look and kept by its skin name.
    static engine::GameObject* BallSkin(const Velora::Data::BallData& ball);
    static engine::GameObject* BallSkin(const std::string& name, const Velora::Data::BallLook& look);
    static glm::vec4 BallColor(const std::string& name);
    // The ball's one-shot effects, on its body.
    static void DressBallEffects(PlayerFxComponent& fx, engine::GameObject& body);
    // Fits a tile's slab to its lanes and length.
    static void FitTile(RoadTile& tile, float width, float length);

    // The road floor's shared materials, first the plain tiles: what the road
    // colours tint.
    static const std::vector<std::shared_ptr<engine::Material>>& FloorMaterials();
    static std::shared_ptr<engine::Material> BallMaterial();

    // The colour a note family is drawn in (for tests and the effects).
    static glm::vec4 NoteColor(NoteObjectType type);
    static glm::vec4 TileColor(TileType type);

    static void ResetStatics();
};
