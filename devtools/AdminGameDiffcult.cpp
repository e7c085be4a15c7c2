/*
 * Ties a developer slider to the game difficulty in the configuration and prints the figures
 * around it. A value from the slider or from freshly loaded data goes into the configuration, is
 * read back, and sets the slider and label. isUpdate marks that loading has been dealt with,
 * whether the event or the first frame saw it. binding breaks the loop between the slider and its
 * own change handler.
 */
#include "devtools/AdminGameDiffcult.h"

#include "core/DataManager.h"
#include "core/GameConfig.h"
#include "core/UserData.h"
#include "level/LevelMaths.h"
#include "platform/engine/FieldVisitor.h"
#include "platform/engine/Time.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

#include <fmt/format.h>

void AdminGameDiffcult::Visit(engine::FieldVisitor& v) {
    v("slider", slider), v("text", text), v("winScoreText", winScoreText), v("playScoreText", playScoreText);
    v("realDifficultText", realDifficultText);
}

void AdminGameDiffcult::OnCreated() {
    isUpdate = false;
    cd = startCountdown;
    // Owned by the component: it ends with it.
    DataManager::OnLoaded.Add(*this, [this](GameData&) {
        isUpdate = true;
        if (::GameConfig* config = DataManager::GameConfig()) DataBinding(config->gameDifficult());
    });
}

void AdminGameDiffcult::OnFirstFrame() {
    if (engine::Slider* control = slider.Get()) {
        control->onValueChanged.Add(*this, [this](float value) {
            if (!binding && DataManager::GameConfig() != nullptr) DataBinding(value);
        });
    }
    // Covers data loaded before this component subscribed to OnLoaded: the event may not come
    // again, so the first frame binds the stored value itself.
    if (DataManager::IsLoaded() && !isUpdate) {
        isUpdate = true;
        if (::GameConfig* config = DataManager::GameConfig()) DataBinding(config->gameDifficult());
    }
}

void AdminGameDiffcult::DataBinding(float value) {
    engine::Slider* control = slider.Get();
    ::GameConfig* config = DataManager::GameConfig();
    // Both are needed: without a slider the value is not stored either.
    if (control == nullptr || config == nullptr) return;
    config->SetGameDifficult(value);
    // The slider's own change must not bind a second time.
    binding = true;
    control->SetValue(config->gameDifficult());
    binding = false;
    if (engine::Text* label = text.Get()) label->text = fmt::format("Game Difficult: {:.1f}", control->value());
}

void AdminGameDiffcult::OnLateFrame() {
    cd -= engine::Time::deltaTime();
    // Before the data is there, the texts wait until cd has run down from 10 seconds. Once
    // isUpdate is set, they are rewritten in each late frame.
    if (cd > 0.0f && !isUpdate) return;
    Refresh();
}

void AdminGameDiffcult::Refresh() {
    ::GameConfig* config = DataManager::GameConfig();
    if (engine::Text* win = winScoreText.Get(); win != nullptr && DataManager::IsLoaded())
        win->text = fmt::format("WinScore: {}", DataManager::UserData().winStart());
    if (engine::Text* play = playScoreText.Get(); play != nullptr && config != nullptr)
        play->text = fmt::format("PlayScore: {}", config->playStart());
    // The real value reads the player's profile: only once the save is there.
    if (engine::Text* real = realDifficultText.Get(); real != nullptr && DataManager::IsLoaded())
        real->text = fmt::format("Real: {:.2f}", LevelMaths::GetLevelDifficult());
}
