/*
 * Ties the preview controls to the running level. On the first frame the settings go to the level
 * and the field and button are subscribed; after that each frame copies the level's go-index text
 * back into the field, so changes made by the level show up.
 */
#include "devtools/LevelPreviewControls.h"

#include "level/LevelManager.h"
#include "platform/engine/FieldVisitor.h"
#include "platform/engine/Log.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Selectable.h"

void LevelPreviewControls::Visit(engine::FieldVisitor& v) {
    v("previewProcess", previewProcess), v("goIndexInputField", goIndexInputField), v("playIndexButton", playIndexButton);
}

void LevelPreviewControls::OnFirstFrame() {
    LevelManager* level = LevelManager::Instance();
    if (level == nullptr) {
        engine::Log::Warning("LevelPreviewControls", "No running level: the preview controls do nothing");
        return;
    }
    level->previewProcess = previewProcess;
    engine::InputField* field = goIndexInputField.Get();
    if (field != nullptr) {
        level->goIndexInputField = field->text().empty() ? std::string("0") : field->text();
        // The level is looked up when the text is entered, not captured, since it may have ended
        // by then.
        field->onEndEdit.Add(*this, [](const std::string& text) {
            if (LevelManager* running = LevelManager::Instance()) running->OnGoIndexChanged(text);
        });
    }
    if (engine::Button* play = playIndexButton.Get()) {
        play->onClick.Add(*this, [] {
            if (LevelManager* running = LevelManager::Instance()) running->PlayIndex();
        });
    }
}

void LevelPreviewControls::OnFrame() {
    engine::InputField* field = goIndexInputField.Get();
    const LevelManager* level = LevelManager::Instance();
    // A focused field is left alone so that typing is not overwritten.
    if (field == nullptr || level == nullptr || !level->goIndexInputField || field->isFocused()) return;
    if (*level->goIndexInputField == shown) return;
    shown = *level->goIndexInputField;
    field->SetText(shown);
}
