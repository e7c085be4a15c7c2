/*
 * Connects two start-up signals to the first-run log. Leaving LoadData for a different state
 * counts as the end of loading; a change from LoadData to itself is ignored.
 */
#include "services/CorvantaLogListener.h"

#include "core/DataManager.h"
#include "core/GameStateManager.h"
#include "services/CorvantaLog.h"

void CorvantaLogListener::OnCreated() {
    DataManager::OnLoaded.Add(*this, [](const GameData&) { CorvantaLog::FTUELoad(FtueEvent::fn_loading_start); });
    GameStateManager::Listen(StatePhase::Services, *this, &CorvantaLogListener::OnStateChanged);
}

void CorvantaLogListener::OnStateChanged(GameState current, GameState last) {
    if (last == GameState::LoadData && current != GameState::LoadData) CorvantaLog::FTUELoad(FtueEvent::fn_loading_end);
}
