/*
 * Drives the overlay shown during a run from the game's state. Button clicks do not touch the
 * views directly: they ask GameStateManager for a new state, and OnStateChanged then shows or
 * hides the buttons and the paused view to fit it. Leaving a run goes from the back button through
 * a confirmation box to Quit, which logs the run and then changes state. The static calls work on
 * the registered instance and tolerate its absence.
 */
#include "ui/UIInGame.h"

#include "core/DataManager.h"
#include "core/GameStateManager.h"
#include "core/GameStatistics.h"
#include "core/GameStatisticsRun.h"
#include "platform/engine/FieldVisitor.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "services/CorvantaLog.h"
#include "services/LocalizedManager.h"
#include "ui/PopupMes.h"

#include <cmath>

namespace {
void SetShown(const engine::Handle<engine::Button>& button, bool shown) {
    if (engine::Button* b = button.Get()) b->gameObject().SetActive(shown);
}

// Without a configuration the pause option counts as off.
bool ShowPauseInGame() {
    const GameConfig* config = DataManager::GameConfig();
    return config != nullptr && config->showPauseInGame == 1;
}
}  // namespace

void UIInGame::Visit(engine::FieldVisitor& v) {
    using Need = engine::FieldVisitor::Need;
    // Without an animation the overlay takes its own object's.
    v("anim", anim, Need::Optional), v("pauseButton", pauseButton), v("resumeButton", resumeButton);
    v("pausedView", pausedView), v("backButton", backButton), v("playButton", playButton), v("stageName", stageName);
    // Only the one-level flow has an in-game menu.
    v("menuInGame", menuInGame, Need::Optional);
}

// The paused view and the resume button always change together, so every state sets both through
// this call.
void UIInGame::ShowPaused(bool shown) {
    if (engine::GameObject* view = pausedView.Get()) view->SetActive(shown);
    SetShown(resumeButton, shown);
}

void UIInGame::OnCreated() {
    SetInstance(this);
    // An animation assigned by the scene wins; the object's own is only the fallback.
    if (!anim) anim = gameObject().GetComponent<UIAnimation>();
    GameStateManager::Listen(StatePhase::Screens, *this, [this](GameState current, GameState last) { OnStateChanged(current, last); });
}

// Each button is bound only if the scene supplies it. The play button gets no handler here; this
// class only shows and hides it.
void UIInGame::OnFirstFrame() {
    if (engine::Button* b = pauseButton.Get()) b->onClick.Add(*this, [] { GameStateManager::Pause(); });
    if (engine::Button* b = resumeButton.Get()) b->onClick.Add(*this, [] { GameStateManager::Play(); });
    if (engine::Button* b = backButton.Get()) b->onClick.Add(*this, [this] { backButtonOnClick(); });
}

// Looks the animation up again while none is held, then keeps the one found. Returns null without
// an instance or an animation, so callers must check.
UIAnimation* UIInGame::Anim() {
    UIInGame* self = instance();
    if (self == nullptr) return nullptr;
    // The animation may be added after this component.
    if (!self->anim) self->anim = self->gameObject().GetComponent<UIAnimation>();
    return self->anim.Get();
}

void UIInGame::Show() {
    if (UIAnimation* animation = Anim()) animation->Show(nullptr, nullptr, false);
}

void UIInGame::Hide() {
    if (UIAnimation* animation = Anim()) animation->Hide(nullptr);
}

// Reports hidden when there is no animation, so callers need no separate check for a missing
// overlay.
UIAnimStatus UIInGame::Status() {
    const UIAnimation* animation = Anim();
    return animation ? animation->Status() : UIAnimStatus::IsHide;
}

// Does nothing unless the configuration is present and its flow is HyperCasual. MenuInGameHide has
// no such test, so a menu can be hidden under any flow.
void UIInGame::MenuInGameShow() {
    const GameConfig* config = DataManager::GameConfig();
    if (config == nullptr || config->gameFlow() != GameMode::HyperCasual) return;
    if (UIAnimation* menu = menuInGame.Get()) menu->Show(nullptr, nullptr, false);
}

void UIInGame::MenuInGameHide() {
    if (UIAnimation* menu = menuInGame.Get()) menu->Hide(nullptr);
}

// Goes idle at once, without the confirmation or the log entry that the back button's path has.
void UIInGame::quitButtonOnClick() { GameStateManager::Idle(false); }

// Each handled state sets the pause, resume and back buttons outright, so the result hardly
// depends on the state before. States not listed leave the overlay as it is.
void UIInGame::OnStateChanged(GameState current, GameState /*last*/) {
    switch (current) {
    case GameState::Init:
        // A replayed or continued run waits for a tap as a new one does, and says so.
        SetShown(playButton, true);
        SetShown(pauseButton, false);
        ShowPaused(false);
        SetShown(backButton, false);
        if (engine::Text* name = stageName.Get()) {
            const auto stage = DataManager::CurrentStage();
            // The name is cleared when there is no current stage, so that an earlier stage's name
            // does not linger.
            name->text = stage ? stage->name : std::string();
        }
        break;
    case GameState::Play:
        SetShown(playButton, false);
        // With the option off the button is not touched here and stays hidden, as Init left it.
        if (ShowPauseInGame()) SetShown(pauseButton, true);
        ShowPaused(false);
        SetShown(backButton, false);
        break;
    case GameState::Pause:
        SetShown(pauseButton, false);
        ShowPaused(true);
        // The back button follows the same option as the pause button, while the resume button
        // appears in any pause.
        if (ShowPauseInGame()) SetShown(backButton, true);
        break;
    case GameState::WaitGameOver:
    case GameState::GameOver:
    case GameState::WaitComplete:
    case GameState::Complete:
        SetShown(pauseButton, false);
        ShowPaused(false);
        SetShown(backButton, false);
        break;
    default:
        break;
    }
}

void UIInGame::backButtonOnClick() {
    // A click that arrives in any other state is dropped, so the question can only come up over a
    // paused run.
    if (GameStateManager::CurrentState() != GameState::Pause) return;
    // "No" keeps the run paused; only the resume button plays on.
    PopupMes::Show(LocalizedManager::Key(BackTitleKey), LocalizedManager::Key(BackMessageKey), LocalizedManager::Key("base_No"), nullptr,
                   LocalizedManager::Key("base_Ok"), [] { Quit(); }, true);
}

// The log call comes before the state change, so it reads the figures of the run being left.
void UIInGame::Quit() {
    // Rounds down to whole percent: 0.599 is logged as 59, and 100 needs a complete run.
    const int progress = static_cast<int>(std::floor(GameStatistics::Process() * 100.0f));
    const auto stage = DataManager::CurrentStage();
    CorvantaLog::Song(SongEvent::song_quit, stage.get(), progress, GameStatistics::Score(),
                      static_cast<int>(GameStatisticsRun::TimePlayInGameEnd()), GameStatisticsRun::LastNote.index,
                      static_cast<int>(std::floor(GameStatisticsRun::LastNote.atTime)), GameStatistics::CoinEarn,
                      GameStatisticsRun::Obstacle(), "");
    const GameConfig* config = DataManager::GameConfig();
    // The HyperCasual flow starts over directly; any other flow, or a missing configuration, goes
    // idle.
    if (config != nullptr && config->gameFlow() == GameMode::HyperCasual) GameStateManager::Restart();
    else GameStateManager::Idle(false);
}
