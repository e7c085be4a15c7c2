/*
 * Builds the scene objects the road needs in dependency order: object pool, pool manager with its
 * templates, road controller, then environment controller.
 */
#include "gameplay/RoadFactory.h"

#include "gameplay/EndFlat.h"
#include "gameplay/EnvironmentController.h"
#include "gameplay/ObjectPool.h"
#include "gameplay/PoolManager.h"
#include "gameplay/RoadController.h"
#include "gameplay/RoadTemplates.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/LayerMask.h"

void RoadFactory::Create() {
    // The pool first: everything after it spawns from it.
    engine::GameObject::Create(PoolName)->AddComponent<ObjectPool>();
    engine::GameObject* poolHolder = engine::GameObject::Create(PoolManagerName);
    // Templates are in place before the manager's first frame fills the fixed pools.
    engine::GameObject* templates = engine::GameObject::Create(TemplatesName, &poolHolder->transform());
    PoolManager* pools = poolHolder->AddComponent<PoolManager>();
    // Build takes both objects by reference, so the manager component and the templates holder
    // must already exist here.
    RoadTemplates::Build(*pools, *templates);
    RoadController* road = engine::GameObject::Create(RoadName)->AddComponent<RoadController>();
    const int tileLayer = RoadTemplates::Layer(RoadTemplates::TileLayer);
    // A negative layer index leaves the controller's default mask, 0xFFFFFFFF, which has every
    // layer bit set.
    if (tileLayer >= 0) road->tileLayer = engine::LayerMask::FromLayer(tileLayer).value;
    // The controller keeps this as a handle in endFlat.
    road->endFlat = RoadTemplates::CreateEndFlat();
    engine::GameObject::Create(EnvironmentName)->AddComponent<EnvironmentController>();
}
