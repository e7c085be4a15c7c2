#include "gameplay/PlayerSkinChanged.h"

#include "core/DataManager.h"
#include "gameplay/PlayerAnimator.h"
#include "gameplay/PlayerFxComponent.h"
#include "gameplay/PlayerMoveController.h"
#include "gameplay/RoadLook.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

void PlayerSkinChanged::OnCreated() {
    if (!playerFx.Get()) playerFx = gameObject().GetComponent<PlayerFxComponent>();
    if (moveController == nullptr) moveController = gameObject().GetComponent<PlayerMoveController>();
    BallDatas::OnChanged.Add(*this, [this](const BallDatas::Entry& current, const BallDatas::List& list) {
        OnBallDatasChanged(current, list);
    });
    // The save's selection is known once it is loaded: the ball shows it from then on.
    DataManager::OnLoaded.Add(*this, [this](GameData&) {
        if (auto balls = DataManager::BallDatas()) OnBallDatasChanged(DataManager::CurrentBall(), balls->list);
    });
}

void PlayerSkinChanged::ClearParent() {
    engine::GameObject* anchor = ballRender.Get();
    if (anchor == nullptr) return;
    for (int i = 0; i < MaxChildrenCleared && !anchor->transform().children().empty(); ++i)
        engine::Object::DestroyImmediate(&anchor->transform().children().back()->gameObject());
}

void PlayerSkinChanged::OnBallDatasChanged(const BallDatas::Entry& current, const BallDatas::List&) {
    if (!current) return;
    engine::GameObject* skinTemplate = RoadLook::BallSkin(*current);
    engine::GameObject* anchor = ballRender.Get();
    if (skinTemplate == nullptr || anchor == nullptr) return;
    ClearParent();
    engine::GameObject* skin = engine::GameObject::Instantiate(*skinTemplate, &anchor->transform());
    skin->transform().SetLocalPosition(glm::vec3(0.0f));
    skin->SetActive(true);
    engine::Log::InfoF("PlayerSkinChanged", "The ball wears {}", current->ball);
    UpdateBallTrails(*skin);
}

void PlayerSkinChanged::UpdateBallTrails(engine::GameObject& parent) {
    jumpTrails.clear();
    normalTrails.clear();
    engine::Transform* jumping = parent.transform().Find(jumpTrailName);
    engine::Transform* rolling = parent.transform().Find(normalTrailName);
    if (jumping != nullptr) {
        for (auto* trail : jumping->gameObject().GetComponentsInChildren<engine::TrailRenderer>(true))
            jumpTrails.emplace_back(trail);
        if (moveController) moveController->jumpTrailFx = &jumping->gameObject();
    }
    if (rolling != nullptr)
        for (auto* system : rolling->gameObject().GetComponentsInChildren<engine::ParticleSystem>(true))
            normalTrails.emplace_back(system);
    PlayerFxComponent* fx = playerFx.Get();
    if (fx == nullptr) return;
    fx->SetBallTrails(normalTrails, jumpTrails);
    const PlayerAnimator* animator = parent.GetComponent<PlayerAnimator>();
    if (animator == nullptr) return;
    if (!animator->jumpTrails.empty()) jumpTrails = animator->jumpTrails;
    if (engine::GameObject* own = animator->jumpTrailsTransform.Get())
        if (moveController) moveController->jumpTrailFx = own;
    if (!animator->normalTrails.empty()) normalTrails = animator->normalTrails;
    fx->SetBallTrails(normalTrails, jumpTrails);
}
