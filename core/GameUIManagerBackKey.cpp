// The back key: the first of the ordered rules that matches acts, once, in
// the frame the key goes down.
#include "core/GameUIManager.h"

#include "core/DataManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/input/Input.h"
#include "services/LocalizedManager.h"
#include "ui/PopupMes.h"
#include "ui/UIAnimation.h"
#include "ui/UIInGame.h"
#include "ui/UIManager.h"

#include <algorithm>
#include <array>

namespace {

bool AnyAnimating(const std::vector<engine::Handle<UIAnimation>>& list) {
    return std::any_of(list.begin(), list.end(), [](const engine::Handle<UIAnimation>& element) {
        const UIAnimation* animation = element.Get();
        return animation != nullptr && animation->IsAnimation();
    });
}

}  // namespace

void GameUIManager::OnLateFrame() { CheckBackKey(); }

// The failure and completion motions run in WaitGameOver and WaitComplete:
// nothing may cut them short.
void GameUIManager::CheckBackKey() {
    if (!engine::Input::GetKeyDown(engine::Key::Back)) return;
    const GameState state = GameStateManager::CurrentState();
    if (state == GameState::WaitGameOver || state == GameState::WaitComplete) return;
    if (BackKeyRules()) engine::Input::UseKey(engine::Key::Back);
}

bool GameUIManager::BackKeyRules() {
    using Rule = bool (*)();
    static constexpr std::array<Rule, 9> rules{{
        [] { return AnyAnimating(UIManager::ScreenList); },
        [] { return AnyAnimating(UIManager::PopupList); },
        HideFirstShownPopup,
        [] { return BackToPanel(Panel::RatePopup); },
        [] { return BackToPanel(Panel::Feedback); },
        [] { return BackToPanel(Panel::BallShop); },
        // The continue offer and the result answer the key themselves.
        [] { return BackToPanel(Panel::Result); },
        BackToOverlay,
        BackToMainScreen,
    }};
    return std::any_of(rules.begin(), rules.end(), [](Rule rule) { return rule(); });
}

// Through the popup's own close when it has one: a bare hide of its
// animation would skip the state change and the action its close runs.
bool GameUIManager::HideFirstShownPopup() {
    for (const engine::Handle<UIAnimation>& element : UIManager::PopupList) {
        UIAnimation* popup = element.Get();
        if (popup == nullptr || popup->Status() != UIAnimStatus::IsShow) continue;
        const auto own = std::find_if(ownHides.begin(), ownHides.end(), [popup](const OwnHideEntry& entry) {
            return entry.owner && entry.popup.Get() == popup && entry.hide;
        });
        if (own != ownHides.end()) {
            const Callback hide = own->hide;
            hide();
        } else {
            popup->Hide();
        }
        return true;
    }
    return false;
}

bool GameUIManager::BackToPanel(Panel panel) {
    for (const PanelEntry& entry : panels) {
        if (entry.panel != panel || !entry.owner || !entry.hooks.shown || !entry.hooks.shown()) continue;
        const Callback action = entry.hooks.back ? entry.hooks.back : entry.hooks.hide;
        if (action) action();
        return true;
    }
    return false;
}

// Pause and resume; in any other state the overlay keeps the key.
bool GameUIManager::BackToOverlay() {
    if (UIInGame::Status() != UIAnimStatus::IsShow) return false;
    const GameState state = GameStateManager::CurrentState();
    if (state == GameState::Play) GameStateManager::Pause();
    else if (state == GameState::Pause) GameStateManager::Play();
    return true;
}

bool GameUIManager::BackToMainScreen() {
    const GameUIManager* self = instance();
    const UIAnimation* main = self != nullptr ? self->mainScreen.Get() : nullptr;
    if (main == nullptr || main->Status() != UIAnimStatus::IsShow || GameStateManager::CurrentState() != GameState::Idle)
        return false;
    AskToQuit();
    return true;
}

void GameUIManager::AskToQuit() {
    PopupMes::Show(LocalizedManager::Key("base_QuitTitle"), LocalizedManager::Key("base_QuitAsk"),
                   LocalizedManager::Key("base_Cancel"), nullptr,
                   LocalizedManager::Key("base_Quit"), [] { SaveAndQuit(); }, true);
}

void GameUIManager::SaveAndQuit() {
    DataManager::Save(true);
    engine::Log::Info("GameUIManager", "Quit: the game is saved");
    engine::Application::Instance().RequestQuit();
}
