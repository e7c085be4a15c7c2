#pragma once
// Shared set-up for the physics tests: a clean engine with the fixed-step
// hook installed, and one-line builders for the usual scene pieces.
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/StaticReset.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/SphereCollider.h"

#include <gtest/gtest.h>

#include <string>

namespace physics_test {

class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::StaticReset::ResetAll();
        engine::Physics::Install();
    }
    void TearDown() override { engine::StaticReset::ResetAll(); }

    // Without a backend every frame lasts 1/60 s; fixed steps every 0.02 s.
    static void RunFrames(int frames) {
        for (int i = 0; i < frames; ++i) engine::Application::Instance().RunFrame();
    }

    static engine::BoxCollider* Box(const std::string& name, const glm::vec3& position,
                                    const glm::vec3& size = glm::vec3(1.0f)) {
        engine::GameObject* object = engine::GameObject::Create(name);
        object->transform().SetPosition(position);
        auto* box = object->AddComponent<engine::BoxCollider>();
        box->SetSize(size);
        return box;
    }

    static engine::SphereCollider* Ball(const std::string& name, const glm::vec3& position, float radius = 0.5f) {
        engine::GameObject* object = engine::GameObject::Create(name);
        object->transform().SetPosition(position);
        auto* sphere = object->AddComponent<engine::SphereCollider>();
        sphere->SetRadius(radius);
        return sphere;
    }
};

}  // namespace physics_test
