#pragma once
#include "core/GameState.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/StaticInstance.h"
#include "ui/UIAnimStatus.h"
#include "ui/UIAnimation.h"

namespace engine {
class Button;
class GameObject;
class Text;
}  // namespace engine

// The in-game overlay over the running level: pause, resume, back and play
// buttons and the stage name, following the game state. Leaving a paused
// run asks first. The screen manager shows it once loading has finished and
// hides it when the run ends.
class UIInGame : public engine::Component, public engine::StaticInstance<UIInGame> {
public:
    // Its own object's UIAnimation when not set.
    engine::Handle<UIAnimation> anim;
    engine::Handle<engine::Button> pauseButton;
    engine::Handle<engine::Button> resumeButton;
    // The dimmed view around the resume button, shown with it.
    engine::Handle<engine::GameObject> pausedView;
    engine::Handle<engine::Button> backButton;
    engine::Handle<engine::Button> playButton;
    engine::Handle<engine::Text> stageName;
    engine::Handle<UIAnimation> menuInGame;

    static constexpr const char* BackTitleKey = "base_Back";
    static constexpr const char* BackMessageKey = "base_BackAsk";

    // Each does nothing without an overlay.
    static void Show();
    static void Hide();
    // IsHide without an overlay.
    static UIAnimStatus Status();

    // Only in the one-level flow.
    void MenuInGameShow();
    void MenuInGameHide();
    void quitButtonOnClick();
    // Only while paused: asks before leaving the run.
    void backButtonOnClick();

    void Visit(engine::FieldVisitor& v) override;

protected:
    void OnCreated() override;
    void OnFirstFrame() override;

private:
    static UIAnimation* Anim();
    void OnStateChanged(GameState current, GameState last);
    void ShowPaused(bool shown);
    // Books the quit and leaves the run.
    static void Quit();

};
