/*
 * Turns a close request into a save followed by a quit, with a Retry or Close box in between when
 * the save leaves an error.
 */
#include "app/ClosingSave.h"

#include "core/DataManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "ui/PopupMes.h"

#include <fmt/format.h>

void ClosingSave::Ask() {
    if (holding || PopupMes::instance() == nullptr) {
        Close();
        return;
    }
    DataManager::Save(false);
    const std::string& error = DataManager::lastSaveError();
    if (error.empty()) {
        Close();
        return;
    }
    holding = true;
    engine::Log::ErrorF("App", "Save FAILED before closing: {}; the window stays open to say so", error);
    const std::string message = fmt::format(
        "Your progress could not be saved in {}: {}\nFree some space and press Retry, or Close to quit without saving.",
        folder, error);
    // Both buttons capture this, so the object must outlive the box.
    PopupMes::Show(
        "Not saved", message, "Retry",
        [this] {
            // Cleared first, or Ask would take the retry for a second close request and quit
            // without saving.
            holding = false;
            Ask();
        },
        "Close", [this] { Close(); }, false);
}

void ClosingSave::Close() {
    holding = false;
    engine::Application& app = engine::Application::Instance();
    if (!app.quitRequested()) app.RequestQuit();
}
