#pragma once
#include "core/BaseSingleton.h"
#include "level/TileShape.h"
#include "platform/engine/FieldVisitor.h"
#include "platform/engine/Handle.h"
#include "platform/render/ParticleSystem.h"

#include <glm/vec3.hpp>

#include <string_view>
#include <vector>

// The game's shared particle effects: the perfect and normal hit effects,
// the level-complete fireworks, element effects emitted at a point, and the
// pooled road-tile effects addressed by a call id (shape x 100 + size x 10 +
// state). Counts what was asked, so that a headless run can be checked.
class EffectManager : public engine::Cloneable<EffectManager, BaseSingleton<EffectManager>> {
public:
    std::vector<engine::Handle<engine::ParticleSystem>> FireworkFxs;
    engine::Handle<engine::ParticleSystem> perfectFx;
    engine::Handle<engine::ParticleSystem> normalFx;
    // Templates, two per tile size (normal, perfect), size 1 first.
    std::vector<engine::Handle<engine::GameObject>> tileFx;
    std::vector<engine::Handle<engine::GameObject>> circleFx;
    std::vector<engine::Handle<engine::ParticleSystem>> elementFx;
    int poolCount = 4;
    // The first square effect is the one most tiles use.
    static constexpr int FirstTileFxPool = 20;

    static void PlayPerfectFx();
    static void PlayNormal();
    static void PlayFirework();
    static void EmitElementFx(const glm::vec3& position, int index, int emitCount);
    static int GetRoadFxCallID(int shape, int size, int state);
    static int GetRoadFxCallID(std::string_view shape, int size, int state);
    // A pooled copy under `parent`, `yOffset` up; none for an id that
    // addresses no template.
    static engine::GameObject* GetRoadFx(engine::Transform* parent, int callID, float yOffset);
    static void PlayRoadFx(const glm::vec3& position, int callID);
    // The template an id addresses, or none (the entry is checked against its list).
    engine::GameObject* RoadFxTemplate(int callID) const;

    static inline int perfectCount = 0;
    static inline int normalCount = 0;
    static inline int fireworkCount = 0;
    static void ResetStatics();

    // The ball's effects and the fireworks live elsewhere in the scene; the
    // templates and element effects under the manager.
    void Visit(engine::FieldVisitor& v) override {
        using Need = engine::FieldVisitor::Need;
        v("FireworkFxs", FireworkFxs, Need::Optional), v("perfectFx", perfectFx, Need::Optional);
        v("normalFx", normalFx, Need::Optional), v("tileFx", tileFx), v("circleFx", circleFx);
        v("elementFx", elementFx);
    }

protected:
    void OnFirstFrame() override;
};
