/*
 * Swaps the scenery around the road and runs the environment effects. A loaded game leads to Set,
 * which wraps the stage index and has UpdateBackground replace the background object; while no
 * effect is chosen, that step also moves on to the next default effect. InitEnviromentFx records a
 * choice and so stops this rotation. Midi updates then publish a segment's road colour or change
 * the running effect's emission rate.
 */
#include "gameplay/EnvironmentController.h"

#include "content/NoteData.h"
#include "core/DataManager.h"
#include "level/LevelManager.h"
#include "level/LevelMaths.h"
#include "level/RoadSegmentData.h"
#include "platform/engine/StaticReset.h"

#include <algorithm>
#include <cctype>
#include <random>

namespace {
// The colour index and the listeners are static and outlive an instance, so they are registered
// for a reset of their own.
const engine::StaticReset::Entry resetStatics{&EnvironmentController::ResetStatics};

// A wrapped index, or -1 for an empty list.
int Wrap(int index, std::size_t count) {
    // Must come first: a remainder by zero is undefined.
    if (count == 0) return -1;
    const int n = static_cast<int>(count);
    // The second step lifts negative remainders: with 3 entries, -1 gives -1, then 2; 7 gives 1,
    // then 4, then 1.
    return ((index % n) + n) % n;
}

// Trims and upper-cases, so " rain" and "Rain" compare equal; text of blanks alone becomes empty.
std::string Normalised(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    std::string out(text.substr(first, last - first + 1));
    // The cast to unsigned char is needed because toupper is undefined for negative char values.
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}
}  // namespace

void EnvironmentController::ResetStatics() {
    colorIndex_ = 0;
    OnColorChanged.Clear();
}

void EnvironmentController::OnInstanceCreated() {
    enviFxID = -1;
    currentEnviFx = -1;
    colorIndex_ = 0;
    // No wrapped index equals -1, so the first Set gets past its same-index check and builds a
    // background.
    currentBackgroundIndex = -1;
    // Its own generator: scenery must not shift the game's random sequence.
    if (!enviFxItem.empty()) {
        std::random_device device;
        // Both bounds are inclusive, hence size - 1; the empty check above keeps the range valid.
        defaultFxID = std::uniform_int_distribution<int>(0, static_cast<int>(enviFxItem.size()) - 1)(device);
    }
    LevelManager::OnMidiUpdate.Add(*this, [this](const NoteData& note) { LevelManager_OnMidiUpdate(note); });
    DataManager::OnLoaded.Add(*this, [](GameData&) {
        const auto stage = DataManager::CurrentStage();
        Set(stage ? stage->index : 0);
    });
}

void EnvironmentController::OnFirstFrame() {
    for (EnviFxItem& fx : enviFxItem)
        if (const engine::ParticleSystem* system = fx.particleSystem.Get()) fx.baseValue = system->rateOverTime;
}

void EnvironmentController::Set(int index) {
    EnvironmentController* environment = Instance();
    if (environment == nullptr) return;
    const int wrapped = Wrap(index, environment->backgrounds.size());
    // Setting the shown stage again rebuilds nothing and leaves the default effect where it is.
    if (wrapped < 0 || wrapped == environment->currentBackgroundIndex) return;
    environment->currentBackgroundIndex = wrapped;
    environment->UpdateBackground(wrapped);
}

void EnvironmentController::ChangeBackground() {
    // Steps round the list: with 3 backgrounds, 2 leads to 3, which wraps to 0. Unlike Set, a list
    // of one is rebuilt.
    const int next = Wrap(currentBackgroundIndex + 1, backgrounds.size());
    if (next < 0) return;
    currentBackgroundIndex = next;
    UpdateBackground(next);
}

void EnvironmentController::UpdateBackground(int index) {
    if (engine::GameObject* old = currentBackground.Get()) engine::Object::Destroy(old);
    currentBackground = nullptr;
    const int at = Wrap(index, backgrounds.size());
    engine::GameObject* source = at >= 0 ? backgrounds[static_cast<std::size_t>(at)].Get() : nullptr;
    if (source != nullptr) {
        engine::GameObject* parent = backgroundParent.Get();
        engine::GameObject* made = engine::GameObject::Instantiate(*source, parent ? &parent->transform() : nullptr);
        if (made != nullptr) {
            made->SetActive(true);
            currentBackground = made;
        }
    }
    // Without a chosen effect every background change moves on to the next one.
    if (enviFxID >= 0 || enviFxItem.empty()) return;
    ClearEffects();
    // The negative rate makes ActivateEffect use the effect's baseValue.
    ActivateEffect(defaultFxID, -1.0f);
    // Counts through 0 to size - 1, and ActivateEffect compares the number with item ids, so an id
    // outside that range does not come up in the rotation.
    defaultFxID = Wrap(defaultFxID + 1, enviFxItem.size());
}

void EnvironmentController::LevelManager_OnMidiUpdate(const NoteData& note) {
    RoadSegmentData* segment = LevelMaths::GetSegmentData(note.index);
    if (segment == nullptr) return;
    if (segment->colorIndex >= 0) {
        colorIndex_ = segment->colorIndex;
        OnColorChanged.Invoke(colorIndex_, colorChangeDuration);
    }
    // A negative value means no change here, while 0 is a real rate and is applied.
    if (segment->enviFx >= 0.0f) {
        if (EnviFxItem* fx = CurrentEnviFx()) SetEmission(*fx, segment->enviFx);
    }
}

void EnvironmentController::SetEmission(EnviFxItem& fx, float rate) {
    if (rate < 0.0f) return;
    fx.emissionRate = rate;
    if (engine::ParticleSystem* system = fx.particleSystem.Get()) system->rateOverTime = rate;
}

int EnvironmentController::GetFxIDByName(std::string_view fx) const {
    const std::string wanted = Normalised(fx);
    for (const EnviFxItem& item : enviFxItem)
        if (Normalised(item.name) == wanted) return item.id;
    // InitEnviromentFx takes this -1 as no choice, so an unknown name can be passed straight on.
    return -1;
}

std::string EnvironmentController::GetNameFXByID(int id) const {
    for (const EnviFxItem& item : enviFxItem)
        if (item.id == id) return item.name;
    return "Default";
}

// The pointer leads into enviFxItem and is valid only until that vector is resized.
EnviFxItem* EnvironmentController::CurrentEnviFx() {
    if (currentEnviFx < 0 || currentEnviFx >= static_cast<int>(enviFxItem.size())) return nullptr;
    return &enviFxItem[static_cast<std::size_t>(currentEnviFx)];
}

void EnvironmentController::InitEnviromentFx(int id, float defaultValue) {
    if (id != enviFxID) {
        if (enviFxID >= 0) ClearEffects();
        enviFxID = id;
    }
    // Also for the same id: a replay starts again from the level's own rate.
    if (id >= 0) ActivateEffect(id, defaultValue);
}

void EnvironmentController::ClearEffects() {
    for (EnviFxItem& fx : enviFxItem) {
        if (engine::GameObject* object = fx.item.Get()) object->SetActive(false);
        // Puts the rate back so that a later run does not inherit the one set by a level's
        // segments.
        SetEmission(fx, fx.baseValue);
        fx.playing = false;
    }
    currentEnviFx = -1;
}

// Walks the whole list instead of stopping at the match, because the objects of the other effects
// must be switched off.
void EnvironmentController::ActivateEffect(int id, float defaultValue) {
    for (std::size_t i = 0; i < enviFxItem.size(); ++i) {
        EnviFxItem& fx = enviFxItem[i];
        engine::GameObject* object = fx.item.Get();
        if (fx.id != id || object == nullptr) {
            if (object != nullptr) object->SetActive(false);
            continue;
        }
        object->SetActive(true);
        fx.playing = true;
        if (engine::ParticleSystem* system = fx.particleSystem.Get()) system->Play();
        // With a baseValue of 10, a defaultValue of -1 gives 10, 0 gives 0 and 25 gives 25.
        SetEmission(fx, defaultValue < 0.0f ? fx.baseValue : defaultValue);
        currentEnviFx = static_cast<int>(i);
    }
}
