#pragma once
#include "gameplay/ObjectBase.h"
#include "level/TileData.h"
#include "platform/engine/FieldVisitor.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {
class BoxCollider;
}
class NoteComponent;
class RoadPiece;

// One tile of a streamed piece; it may carry one note.
class RoadTile : public engine::Cloneable<RoadTile, ObjectBase> {
public:
    static constexpr const char* RenderName = "Render";

    // The visual part that moves, sinks and bounces, a child of the tile (the
    // tile itself when unset), and the floor's mesh on it.
    engine::Handle<engine::GameObject> render;
    engine::Handle<engine::GameObject> slab;
    // What the road sets when it places the tile.
    TileData* data = nullptr;
    engine::Handle<RoadPiece> parent;
    engine::Handle<NoteComponent> note;
    bool isJump = false;
    bool overideSizeZ = false;
    std::vector<engine::Handle<engine::GameObject>> renderObjects;
    // Alternative visuals under the render transform.
    engine::Handle<engine::GameObject> normalRender;
    engine::Handle<engine::GameObject> highLightRender;
    engine::Handle<engine::GameObject> fakeRender;
    float bounceDuration = 0.2f;
    float bounceHeight = 0.5f;

    void Visit(engine::FieldVisitor& v) override {
        using Need = engine::FieldVisitor::Need;
        v("render", render), v("slab", slab, Need::Optional);
        v("parent", parent, Need::Optional), v("note", note, Need::Optional);
        v("renderObjects", renderObjects, Need::Optional), v("normalRender", normalRender, Need::Optional);
        v("highLightRender", highLightRender, Need::Optional), v("fakeRender", fakeRender, Need::Optional);
    }

    MoveType type() const { return data ? data->moveType : MoveType::None; }
    int size() const { return data ? data->size : 1; }
    int rowIndex() const { return data ? data->lane() : -1; }
    glm::vec3 tilePosition() const { return data ? data->position : glm::vec3(0.0f); }

    engine::Transform& renderTransform() const {
        engine::GameObject* own = render.Get();
        return own != nullptr ? own->transform() : transform();
    }
    engine::BoxCollider* boxCollider() const;

    void SetSize(const glm::vec2& size, bool jump);
    void DoSink(const glm::vec3& position, float maxY, float maxDistance, bool force);
    void JumpAnimate();
    void DisableNote(bool disableRow, int type);
    void Stop(bool isKill);
    void GC();
    void RemoveParent();

    void SetNormalRender(engine::GameObject* render);
    void SetHightLightRender(engine::GameObject* render);
    void SetFakeRender(engine::GameObject* render);
    void SetActiveNormalRender(bool on) { SetActiveRender(normalRender, on); }
    void SetActiveLightRender(bool on) { SetActiveRender(highLightRender, on); }
    void SetActiveFakeRender(bool on) { SetActiveRender(fakeRender, on); }
    void EnableRender(bool on) { renderTransform().gameObject().SetActive(on); }

protected:
    void Handle_StateChanged(ObjectState value) override;

private:
    engine::KeptComponent<engine::BoxCollider> box_;

    // The jump bounce and the landing sink move only the render: where no
    // frame is shown and nothing switched on stays on it, nothing reads it,
    // and they are not made.
    bool BounceSeen() const;

    void AttachRender(engine::Handle<engine::GameObject>& slot, engine::GameObject* render);
    static void SetActiveRender(const engine::Handle<engine::GameObject>& slot, bool on) {
        if (engine::GameObject* render = slot.Get()) render->SetActive(on);
    }
};
