#pragma once
#include "level/NoteObjectType.h"
#include "platform/engine/GameObject.h"

#include <string>

class PoolManager;

// The road's scene objects as the game scene holds them: templates of the
// segment, piece, jump spot, tiles by type, note objects by element, tile
// renders and faces, and the end flat. They carry no meshes; a renderer adds
// those to the render objects.
class RoadTemplates {
public:
    // Layer names shared with the ball.
    static constexpr const char* TileLayer = "Tile";
    static constexpr const char* NoteLayer = "Note";
    static constexpr const char* SpotLayer = "MoveSpot";
    // Object types from 0 below this one may stand on a tile.
    static constexpr int ElementLimit = 200;
    static constexpr float TileHeight = 0.2f;

    // Builds every template under `holder` (which stays inactive, so nothing
    // in it wakes up) and hands them to the pool manager.
    static void Build(PoolManager& pools, engine::GameObject& holder);
    // The end flat with its own road object and end effect.
    static engine::GameObject* CreateEndFlat(engine::Transform* parent = nullptr);
    // Names the road's layers on free slots, once per run of the game.
    static void EnsureLayers();
    // -1 when the layer has no name yet.
    static int Layer(const char* name);

private:
    static engine::GameObject* Template(const char* name, engine::GameObject& holder);
    static engine::GameObject* TileTemplate(int type, engine::GameObject& holder);
    static engine::GameObject* NoteTemplate(NoteObjectType element, const std::string& name,
                                            engine::GameObject& holder);
};
