/*
 * Changes the coin total in the user profile and plays the feedback for it. Add runs Book and then
 * Show; the total lives in DataManager's profile, so booking works without a CoinManager instance,
 * while Show then returns at once.
 */
#include "core/CoinManager.h"

#include "core/DataManager.h"
#include "core/SaturatingAdd.h"
#include "gameplay/ParticleLockAt.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/UiSystem.h"

namespace {
constexpr float CountSecondsWithoutParticles = 0.5f;

}  // namespace

void CoinManager::OnCreated() {
    SetInstance(this);
    // The coins fly over the counter's whole screen, not inside the counter.
    if (ParticleLockAt* coins = particle.Get()) coins->transform().SetParent(transform().parent());
    const engine::Handle<CoinManager> self(this);
    DataManager::OnLoaded.Add(*this, [self](GameData& data) {
        UITextNumber* shown = self ? self->number.Get() : nullptr;
        // Puts the loaded total on the counter in zero time. The handle, unlike a raw this, reads
        // as null once the component is gone.
        if (shown != nullptr && data.user) shown->DOAnimation(0, data.user->totalCoin(), 0.0f);
    });
}

UITextNumber* CoinManager::Number() {
    const CoinManager* self = instance();
    return self ? self->number.Get() : nullptr;
}

ParticleLockAt* CoinManager::Particle() {
    const CoinManager* self = instance();
    return self ? self->particle.Get() : nullptr;
}

int CoinManager::totalCoin() { return DataManager::UserData().totalCoin(); }

void CoinManager::SetTotalCoin(int value) { DataManager::UserData().SetTotalCoin(value); }

// Book runs as an argument, so the total is already changed when Show reads it: with 100 coins,
// Add(25) books 125 and counts from 100 to 125.
void CoinManager::Add(int numb, engine::Transform* from, engine::Transform* to) { Show(Book(numb), numb, from, to); }

int CoinManager::Book(int numb) {
    const int start = totalCoin();
    SetTotalCoin(SaturatingAdd(start, numb));
    return start;
}

void CoinManager::Show(int shownFrom, int numb, engine::Transform* from, engine::Transform* to) {
    UITextNumber* counter = Number();
    if (counter == nullptr) return;
    // Read afresh instead of adding numb to shownFrom, so the counter ends on the real total even
    // if the setter capped it or more was booked in between.
    const int total = totalCoin();
    if (numb <= 0) {
        counter->DOAnimation(shownFrom, total, 0.0f);
        return;
    }
    float countTime = CountSecondsWithoutParticles;
    if (ParticleLockAt* coins = Particle()) {
        // Half of startLifetime: 1.2 gives 0.6 seconds of counting, also when from is null and no
        // coins fly.
        countTime = coins->startLifetime * 0.5f;
        engine::GameObject* icon = instance()->defaultTarget.Get();
        engine::Transform* target = to != nullptr ? to : (icon ? &icon->transform() : nullptr);
        if (from != nullptr) {
            // From and to where the interface stands now, also in a frame
            // that has not laid it out yet.
            engine::UiSystem::EnsureLayout();
            coins->Emit(numb + 1, from, target);
        }
    }
    counter->DOAnimation(shownFrom, total, countTime, 0.0f, "{0}");
}
