// Cost of the overlap queries the ball makes every fixed step, over a road's
// worth of colliders.
#include "platform/engine/GameObject.h"
#include "platform/engine/StaticReset.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

#include <benchmark/benchmark.h>

#include <array>
#include <string>

namespace {

// Each benchmark resets the engine's static state, builds its own objects outside the timed loop,
// then times queries, moves or physics steps and resets again, so no benchmark measures colliders
// left by another. With 200 colliders in five lanes the road is 40 rows long, z 0 to 39;
// QueryPoint and TriggerStep wrap at 40 to stay on it, so that number must change together with
// kColliders.
constexpr int kColliders = 200;
constexpr int kQueries = 1000;

// Tiles along z in five lanes, every other one carrying a note sphere.
void LayRoad() {
    // Five lanes is an odd count, so boxes and spheres alternate along a lane as well as across a
    // row: piece 2 is a box at lane 0, z 0, and piece 7 a sphere at lane 0, z 1. Box tops (-0.1 +
    // 0.1) and sphere bottoms (0.3 - 0.3) both lie at y = 0.
    for (int i = 0; i < kColliders; ++i) {
        engine::GameObject* object = engine::GameObject::Create("piece" + std::to_string(i));
        const float lane = static_cast<float>(i % 5) - 2.0f;
        const float z = static_cast<float>(i / 5);
        if (i % 2 == 0) {
            object->transform().SetPosition({lane, -0.1f, z});
            object->AddComponent<engine::BoxCollider>()->SetSize({1.0f, 0.2f, 1.0f});
        } else {
            object->transform().SetPosition({lane, 0.3f, z});
            object->AddComponent<engine::SphereCollider>()->SetRadius(0.3f);
        }
    }
}

// Because 40 is a multiple of 5, lane and z advance together and there are only 40 distinct
// points: i = 7 and i = 47 both give lane 0, z 7. A batch of 1000 queries passes over them 25
// times.
glm::vec3 QueryPoint(int i) {
    return {static_cast<float>(i % 5) - 2.0f, 0.5f, static_cast<float>(i % 40)};
}

void OverlapBoxQueries(benchmark::State& state) {
    engine::StaticReset::ResetAll();
    LayRoad();
    // The turn about y keeps the query box out of line with the unrotated tiles.
    const glm::quat turn = glm::angleAxis(glm::radians(10.0f), glm::vec3(0, 1, 0));
    std::array<engine::Collider*, 2> results{};
    for (auto _ : state) {
        int found = 0;
        for (int i = 0; i < kQueries; ++i) {
            found += engine::Physics::OverlapBox(QueryPoint(i), {0.5f, 0.5f, 0.5f}, results, turn);
        }
        benchmark::DoNotOptimize(found);
    }
    // An iteration is a whole batch, so the item rate, not the iteration time, reads as single
    // queries.
    state.SetItemsProcessed(state.iterations() * kQueries);
    engine::StaticReset::ResetAll();
}
BENCHMARK(OverlapBoxQueries);

void OverlapSphereQueries(benchmark::State& state) {
    engine::StaticReset::ResetAll();
    LayRoad();
    std::array<engine::Collider*, 1> results{};
    for (auto _ : state) {
        int found = 0;
        for (int i = 0; i < kQueries; ++i) found += engine::Physics::OverlapSphere(QueryPoint(i), 0.5f, results);
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * kQueries);
    engine::StaticReset::ResetAll();
}
BENCHMARK(OverlapSphereQueries);

void ControllerMoves(benchmark::State& state) {
    engine::StaticReset::ResetAll();
    LayRoad();
    engine::GameObject* ball = engine::GameObject::Create("ball");
    auto* controller = ball->AddComponent<engine::CharacterController>();
    for (auto _ : state) {
        // Going back to the start gives each iteration the same stretch of road: 100 moves ask for
        // 5 units along z, well short of its end, while the downward part presses the ball towards
        // the tiles.
        ball->transform().SetPosition({0.0f, 0.5f, 1.0f});
        for (int i = 0; i < 100; ++i) controller->Move({0.0f, -0.2f, 0.05f});
        benchmark::DoNotOptimize(controller->collisionFlags());
    }
    state.SetItemsProcessed(state.iterations() * 100);
    engine::StaticReset::ResetAll();
}
BENCHMARK(ControllerMoves);

// One fixed step's trigger pass: the ball against the road's spot triggers.
void TriggerStep(benchmark::State& state) {
    engine::StaticReset::ResetAll();
    LayRoad();
    for (const auto& collider : engine::GameObject::FindObjectsOfType<engine::SphereCollider>()) {
        collider->SetTrigger(true);
    }
    engine::GameObject* ball = engine::GameObject::Create("ball");
    ball->AddComponent<engine::CharacterController>();
    int step = 0;
    for (auto _ : state) {
        // The step count carries over between iterations, so the ball advances one row per step;
        // in lane 0 odd rows hold a trigger sphere and even rows a box.
        ball->transform().SetPosition({0.0f, 0.5f, static_cast<float>(step++ % 40)});
        engine::Physics::Step(0.02f);
    }
    engine::StaticReset::ResetAll();
}
BENCHMARK(TriggerStep);

// One fixed step over a pool's worth of debris bodies, most put away and
// the rest kinematic, waiting for a blast.
void PooledBodiesStep(benchmark::State& state) {
    engine::StaticReset::ResetAll();
    for (int i = 0; i < kColliders; ++i) {
        engine::GameObject* brick = engine::GameObject::Create("brick" + std::to_string(i));
        brick->AddComponent<engine::Rigidbody>()->isKinematic = true;
        // One body in eight stays active, 25 of the 200.
        if (i % 8 != 0) brick->SetActive(false);
    }
    for (auto _ : state) engine::Physics::Step(0.02f);
    engine::StaticReset::ResetAll();
}
BENCHMARK(PooledBodiesStep);

}  // namespace
