/*
 * Keeps a count of lives on one shared instance and switches scene objects on or off to match it.
 * The static calls reach that instance themselves and change nothing before OnCreated has
 * registered it. DoInit and DoReborn take their counts from the game configuration, and every
 * change of the count passes through SetHeart.
 */
#include "ui/UIHeart.h"

#include "platform/engine/FieldVisitor.h"
#include "core/DataManager.h"
#include "core/GameStateManager.h"

namespace {
// With three objects and a count of 2, indexes 0 and 1 are shown and 2 is hidden. Zero or less
// hides all; empty handles are skipped but still use up an index.
void ShowFirst(const std::vector<engine::Handle<engine::GameObject>>& objects, int count) {
    for (std::size_t i = 0; i < objects.size(); ++i)
        if (engine::GameObject* object = objects[i].Get()) object->SetActive(static_cast<int>(i) < count);
}
}  // namespace

void UIHeart::OnCreated() { SetInstance(this); }

int UIHeart::Heart() {
    const UIHeart* self = instance();
    return self ? self->heart : 0;
}

void UIHeart::SetHeart(int value) {
    UIHeart* self = instance();
    if (self == nullptr) return;
    switch (GameStateManager::CurrentState()) {
    case GameState::WaitGameOver:
    case GameState::GameOver:
    case GameState::WaitComplete:
    case GameState::Complete:
        return;
    default:
        break;
    }
    self->heart = value;
    ShowFirst(self->heartImgs, value);
}

// SetHeart updates only heartImgs, so heartObjs keep the state given here until the next DoInit.
void UIHeart::DoInit() {
    GameConfig* config = DataManager::GameConfig();
    UIHeart* self = instance();
    if (config == nullptr || self == nullptr) return;
    SetHeart(config->liveAtStart());
    // A single life needs no display.
    ShowFirst(self->heartObjs, self->heart == 1 ? 0 : self->heart);
}

// Replaces the count with the configured one; lives still held are not added to it.
void UIHeart::DoReborn() {
    if (GameConfig* config = DataManager::GameConfig()) SetHeart(config->liveAtReborn());
}

// A negative value takes lives away; the sum is not limited.
void UIHeart::Add(int value) { SetHeart(Heart() + value); }

void UIHeart::Visit(engine::FieldVisitor& v) {
    using Need = engine::FieldVisitor::Need;
    // No flow of the game shows lives yet.
    v("heartImgs", heartImgs, Need::Optional), v("heartObjs", heartObjs, Need::Optional);
}
