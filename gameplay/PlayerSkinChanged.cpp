/*
 * Swaps the ball's visible skin when the selected ball changes, and again once the save is loaded.
 * Both events lead to OnBallDatasChanged, which empties the render anchor, instantiates the new
 * skin under it and then passes that skin's trails to the effects.
 */
#include "gameplay/PlayerSkinChanged.h"

#include "core/DataManager.h"
#include "gameplay/PlayerAnimator.h"
#include "gameplay/PlayerFxComponent.h"
#include "gameplay/PlayerMoveController.h"
#include "gameplay/RoadLook.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

void PlayerSkinChanged::OnCreated() {
    // Handles that are already set are kept; only empty ones are looked up on this same object.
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
    // Each pass reads the child list afresh and takes its last entry, so this relies on
    // DestroyImmediate shortening the list at once. The cap ends the loop after 102 passes even if
    // children remain.
    for (int i = 0; i < MaxChildrenCleared && !anchor->transform().children().empty(); ++i)
        engine::Object::DestroyImmediate(&anchor->transform().children().back()->gameObject());
}

void PlayerSkinChanged::OnBallDatasChanged(const BallDatas::Entry& current, const BallDatas::List&) {
    if (!current) return;
    engine::GameObject* skinTemplate = RoadLook::BallSkin(*current);
    engine::GameObject* anchor = ballRender.Get();
    // Checked before ClearParent, so a ball without a template leaves the worn skin and its trails
    // as they were.
    if (skinTemplate == nullptr || anchor == nullptr) return;
    ClearParent();
    engine::GameObject* skin = engine::GameObject::Instantiate(*skinTemplate, &anchor->transform());
    skin->transform().SetLocalPosition(glm::vec3(0.0f));
    skin->SetActive(true);
    engine::Log::InfoF("PlayerSkinChanged", "The ball wears {}", current->ball);
    UpdateBallTrails(*skin);
}

void PlayerSkinChanged::UpdateBallTrails(engine::GameObject& skin) {
    // Emptied first, so a skin without a PlayerAnimator hands over empty lists instead of the
    // previous skin's trails.
    jumpTrails.clear();
    normalTrails.clear();
    if (const PlayerAnimator* animator = skin.GetComponent<PlayerAnimator>()) {
        jumpTrails = animator->jumpTrails;
        normalTrails = animator->normalTrails;
        if (engine::GameObject* own = animator->jumpTrailsTransform.Get())
            if (PlayerMoveController* move = moveController.Get()) move->jumpTrailFx = own;
    }
    if (PlayerFxComponent* fx = playerFx.Get()) fx->SetBallTrails(normalTrails, jumpTrails);
}
