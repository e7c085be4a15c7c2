/*
 * Shows or hides the how-to-play hint as the game state changes. The listener is registered at
 * creation; loading states ask ShouldShow first, Idle and Ready hide the hint, and other states
 * leave it as it is.
 */
#include "ui/UITutorialHelper.h"

#include "platform/engine/FieldVisitor.h"
#include "core/DataManager.h"
#include "core/GameStateManager.h"
#include "devtools/DebugMode.h"
#include "platform/engine/Log.h"
#include "ui/UIAnimation.h"

#include <algorithm>

namespace {
constexpr long long NewPlayerPlays = 2;
constexpr int FullStars = 3;
}  // namespace

void UITutorialHelper::OnCreated() {
    GameStateManager::Listen(StatePhase::Screens, *this, [this](GameState current, GameState) { OnStateChanged(current); });
}

// Two total plays still pass, three do not. A missing config means no hint, while a missing stage
// list counts as no full-star stage and allows it; null stages in the list are skipped.
bool UITutorialHelper::ShouldShow() {
    if (DataManager::UserData().totalPlay() > NewPlayerPlays || DebugMode::isDebugMode) return false;
    GameConfig* config = DataManager::GameConfig();
    if (config == nullptr || config->gameShowTutorialOnLoading() <= 0.0f) return false;
    const auto& stages = DataManager::StageDatas();
    if (!stages) return true;
    return std::none_of(stages->list.begin(), stages->list.end(),
                        [](const auto& stage) { return stage && stage->star >= FullStars; });
}

void UITutorialHelper::OnStateChanged(GameState current) {
    UIAnimation* hint = anim.Get();
    switch (current) {
    case GameState::Idle:
    case GameState::Ready:
        if (hint) hint->Hide();
        break;
    case GameState::LoadGame:
    case GameState::Init:
        engine::Log::InfoF("", "UserData TotalPlay: {}", DataManager::UserData().totalPlay());
        if (hint && ShouldShow()) hint->Show();
        break;
    default:
        break;
    }
}

void UITutorialHelper::Visit(engine::FieldVisitor& v) {
    v("anim", anim);
}
