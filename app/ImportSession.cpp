/*
 * Waits for loaded data and the Idle state, then runs the import as a routine. Each way out of
 * that routine goes through Finish, which records the exit code and result line and requests the
 * quit.
 */
#include "app/ImportSession.h"

#include "content/OwnSong.h"
#include "content/OwnSongImport.h"
#include "core/DataManager.h"
#include "core/GameStateManager.h"
#include "core/StageDatas.h"
#include "platform/engine/Application.h"

#include <algorithm>
#include <memory>

namespace {

// These reach main's Ending through exitCode(), so they must match ExitStatus there: 2 is
// ExitNotPlayed, 4 is ExitNotSaved.
constexpr int ExitNotImported = 2;
constexpr int ExitNotSaved = 4;

}  // namespace

void ImportSession::OnFrame() {
    if (started || done || !DataManager::IsLoaded() || GameStateManager::CurrentState() != GameState::Idle) return;
    started = true;
    StartRoutine(Import());
}

engine::Routine ImportSession::Import() {
    // Lives in the coroutine's frame, so the callback's reference to it holds across the co_await.
    OwnSongImport::Outcome outcome;
    co_await OwnSongImport::Run(picked, nullptr, [&outcome](const OwnSongImport::Outcome& end) { outcome = end; });
    if (outcome.failure != OwnSongImport::Failure::None) {
        // The player's words first; the technical reason after them, as in the log.
        Finish(ExitNotImported, "import failed: " + outcome.message + " (" + outcome.detail + ")");
        co_return;
    }
    const auto& stages = DataManager::StageDatas();
    if (!stages) {
        Finish(ExitNotImported, "import failed: no song list to add the song to");
        co_return;
    }
    // Adopted before the save, so that the save can include the new stage.
    OwnSongImport::Adopt(*stages, OwnSong::NewEntry(1), outcome);
    DataManager::Save(true);
    if (const std::string& error = DataManager::lastSaveError(); !error.empty()) {
        Finish(ExitNotSaved, "import failed: the save was not written: " + error);
        co_return;
    }
    Finish(0, outcome.id);
}

void ImportSession::Finish(int code, std::string text) {
    done = true;
    exit = code;
    // The result is printed as one line, and the message may hold line breaks.
    std::replace(text.begin(), text.end(), '\n', ' ');
    line = std::move(text);
    engine::Application::Instance().RequestQuit();
}
