#pragma once
#include "core/BaseSingleton.h"
#include "level/ObjectTemplateDatas.h"
#include "level/TileType.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

class LevelMap;
class NoteComponent;
class RoadTile;
class RoadSegmentData;
class TileData;

// Tile templates by tile type.
struct TileObjectDatas {
    struct TileObjectData {
        std::string name = "None";
        TileType type = TileType::None;
        engine::Handle<engine::GameObject> template_;
    };
    std::vector<TileObjectData> data;
    // The first entry of that type; the size is not used.
    engine::GameObject* GetTemplateByFormType(TileType type, int size) const;
};

// Knows the template of every kind of road object and sizes the pools of the
// level about to be played, so that streaming never instantiates.
class PoolManager : public BaseSingleton<PoolManager> {
public:
    static constexpr int tileIDStart = 10000;
    static constexpr int elementIDStart = 0;
    static constexpr int tileRenderIDStart = 50000;
    static constexpr int tileFaceIDStart = 60000;
    static constexpr int NoFaceID = -1;
    // Beyond this count a key is capped instead of following the road.
    static constexpr int MaxCountedSize = 100;
    static constexpr int CappedPoolSize = 80;
    static constexpr int PoolMargin = 2;

    engine::Handle<engine::GameObject> jumpPointTemplate;
    engine::Handle<engine::GameObject> roadSegmentTemplate;
    engine::Handle<engine::GameObject> roadPieceTemplate;
    ObjectTemplateDatas noteObjectDatas;
    TileObjectDatas tileObjectDatas;
    engine::Handle<engine::GameObject> textDebug;
    std::vector<engine::Handle<engine::GameObject>> fakeInitList;
    std::vector<TileType> multiplyPoolType;
    float multiplyPoolCount = 1.0f;
    std::array<engine::Handle<engine::GameObject>, 4> squareRender;
    std::array<engine::Handle<engine::GameObject>, 4> circleRender;
    std::array<engine::Handle<engine::GameObject>, 2> tileIcons;
    float tileIconPositionOffset = 0.05f;

    // Key to template of the current level; key to its pool size.
    std::map<int, engine::Handle<engine::GameObject>> templatesInLevel;
    std::map<int, int> poolSizes;
    // Keys of the fixed pools in the streamed counts.
    static constexpr int SegmentKey = -10;
    static constexpr int PieceKey = -11;
    static constexpr int JumpPointKey = -12;

    // Sizes the level's pools and fills them at once.
    void CalculatePool(const LevelMap& levelMap, float timeShowLength);
    // The same sizing, with the copies left to FillPools: the level's pools
    // are registered (empty) here, in the order CalculatePool makes them.
    void PlanPools(const LevelMap& levelMap, float timeShowLength);
    // Makes at most `budget` of the planned copies, in plan order; true while
    // some are still to be made.
    bool FillPools(int budget);
    bool PoolsFilled() const { return nextFill >= fills.size(); }
    void ClearPool();

    static int GetTilePoolId(TileType type) { return static_cast<int>(type) + tileIDStart; }
    static int GetElementPoolId(NoteObjectType type) { return static_cast<int>(type) + elementIDStart; }
    static int GetTileRenderPoolId(const TileData& data);
    static int GetTileFaceID(const TileData& data, const LevelMap& levelMap);

    engine::GameObject* GetTileRenderTemplate(const TileData& data) const;
    engine::GameObject* GetTileFaceTemplate(const TileData& data, const LevelMap& levelMap) const;
    engine::GameObject* GetTileTemplateBySize(const TileData& data) const;
    engine::GameObject* GetElementTemplate(NoteObjectType type) const;

    // Spawned from the level's pools; null when the level has no template.
    static engine::GameObject* SpawnByKey(int key, engine::Transform* parent = nullptr);
    // A tile of the level's pools with its render and face; null without a template.
    engine::GameObject* GetRoadTile(const TileData& data);
    void TileCreateSetup(const TileData& data, RoadTile& tile);
    static NoteComponent* GetNoteComponent(NoteObjectType type);
    // The same, left switched off as their pools hold them (the render and
    // face under the tile switched on, showing once the tile is): the road
    // places them first and switches the tile on once, when it shows it.
    engine::GameObject* GetRoadTileHeld(const TileData& data);
    static NoteComponent* GetNoteComponentHeld(NoteObjectType type);
    // Held tiles as GetRoadTileHeld, then carried under `piece` keeping their
    // world placement; held notes left under `parent`, where the road moves them.
    engine::GameObject* GetRoadTileHeld(const TileData& data, engine::Transform& piece);
    // The same for a piece already asked whether it neither turns nor scales
    // (PlainPiece), as the road asks once for all the tiles of a piece.
    engine::GameObject* GetRoadTileHeld(const TileData& data, engine::Transform& piece, bool plainPiece);
    // The same, handing back the tile found on it, so the road need not look again.
    RoadTile* GetRoadTileHeldAs(const TileData& data, engine::Transform& piece, bool plainPiece);
    static bool PlainPiece(const engine::Transform& piece);
    static NoteComponent* GetNoteComponentHeld(NoteObjectType type, engine::Transform& parent);
    static engine::GameObject* GetJumpPoint(engine::Transform* parent = nullptr);
    static engine::GameObject* GetRoadSegment(engine::Transform* roadParent);
    static engine::GameObject* GetRoadPiece(engine::Transform* parent);

    static void ResetStatics() {}

protected:
    void OnInstanceCreated() override;
    void OnFirstFrame() override;

private:
    using Counts = std::map<int, int>;
    void ReserveFixedPools(const Counts& streamed);
    // The most of each pooled key in any window ahead, and in any window that
    // streaming holds at once (the window plus the segment still kept behind
    // the ball until its end time leaves it), in one pass over the segments.
    void CountWindows(const LevelMap& levelMap, float timeShowLength, Counts& largest, Counts& streamed);
    // Whether the key has a template in the level afterwards.
    bool RegisterTemplate(int key, engine::GameObject* template_);
    // Held objects are taken under `heldUnder` when given one (see SpawnHeldUnder).
    static engine::GameObject* TakeByKey(int key, bool switchOn, engine::Transform* heldUnder = nullptr);
    engine::GameObject* TakeRoadTile(const TileData& data, bool switchOn);
    // Given the tile's render, standing where the tile does, renders and faces
    // go straight under it rather than from the root keeping their world
    // placement: the same plain local placement, without the hop.
    void SetupRenders(const TileData& data, RoadTile& tile, bool switchOn, engine::Transform* renderInPlace = nullptr);
    engine::GameObject* TemplateOf(int key, const TileData& data, const LevelMap& levelMap) const;
    engine::Routine HideFakeInit();
    void PlanFill(engine::GameObject* template_, int total, bool countSpawned, std::optional<bool> active);

    // One pool's copies still to be made: as CreatePool (free ones only, with
    // their own active state) or as Reserve (handed out ones too).
    struct Fill {
        engine::Handle<engine::GameObject> template_;
        int total = 0;
        bool countSpawned = false;
        std::optional<bool> active;
    };
    std::vector<Fill> fills;
    std::size_t nextFill = 0;
};
