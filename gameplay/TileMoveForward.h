#pragma once
#include "gameplay/TileMotionComponent.h"
#include "platform/engine/Subscription.h"

#include <glm/vec3.hpp>

#include <memory>

class RoadTile;

// A sliding floor tile: it leaves its piece on the ball's first move and
// slides from its action's start to its end under the ball, then recycles
// itself once the ball is past the end.
class TileMoveForward : public engine::Cloneable<TileMoveForward, TileMotionComponent<glm::vec3>> {
public:
    bool isRemoveParent = false;
    float recycleRange = 5.0f;
    float startTime = 0.0f;

    void Init() override;
    void OnRoadUpdate(float attime, float hideTime, float actionTime, bool isHide);
    void OnPlayerMove(const glm::vec3& position);

protected:
    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;

private:
    void Recycle();

    engine::NotCloned<engine::Subscription> moveSubscription;
    engine::NotCloned<engine::Subscription> clearSubscription;
    engine::NotCloned<engine::Subscription> updateSubscription;
};
