#pragma once
#include "gameplay/ObjectBase.h"
#include "level/NoteObjectType.h"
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
class RoadTile;

// Identity of a note: the element it stands for and its lane and row.
struct NoteInfo {
    int index = 0;
    NoteObjectType type = NoElement;
    glm::ivec2 spawnPosition{0, 0};
    NoteInfo() = default;
    NoteInfo(int lane, NoteObjectType noteType) : type(noteType), spawnPosition(lane, 0) {}
    NoteInfo Copy() const { return NoteInfo(spawnPosition.x, type); }
};

// Whatever stands on a road tile and is met by the ball.
class NoteComponent : public engine::Cloneable<NoteComponent, ObjectBase> {
public:
    static constexpr const char* RenderName = "Render";

    // What shows the note, a child hidden when it dies.
    engine::Handle<engine::GameObject> render;
    NoteInfo info;
    // Set by the road when it places the note.
    engine::Handle<RoadTile> tileHolder;
    float HP = 1.0f;
    float attime = 0.0f;
    float delayGC = 20.0f;
    bool hideRenderWhenDie = true;
    glm::vec3 contactPosition{0.0f};
    bool noteNeverDie = false;
    bool dieGC = true;
    bool feedBackDieState = true;
    std::vector<engine::Handle<NoteComponent>> subNotes;

    void Visit(engine::FieldVisitor& v) override {
        v("render", render);
        v("tileHolder", tileHolder, engine::FieldVisitor::Need::Optional);
        v("subNotes", subNotes, engine::FieldVisitor::Need::Optional);
    }

    NoteObjectType Type() const { return info.type; }
    glm::vec3 Position() const;
    engine::GameObject* Render() const { return render.Get(); }
    engine::BoxCollider* boxCollider() const;

    void HitTaken(const glm::vec3& playerPosition, int playerAction, float dame, ObjectState hitRs);
    void DelayGC(float delay);
    void GC();
    void EnableCollition(bool on);
    void EnablePhysic(bool) {}
    void UpdateSize(const RoadTile& tile);

protected:
    void Handle_StateChanged(ObjectState value) override;

private:
    // A note asks for its collider on every change.
    engine::KeptComponent<engine::BoxCollider> box_;

    void OnInit();
    void OnDie();
    void ForwardToTile(ObjectState value);
};
