#include "core/CoinManager.h"

#include "core/DataManager.h"
#include "core/SaturatingAdd.h"

namespace {
constexpr float CountSecondsWithoutParticles = 0.5f;

}  // namespace

void CoinManager::OnCreated() {
    SetInstance(this);
    const engine::Handle<CoinManager> self(this);
    DataManager::OnLoaded.Add(*this, [self](GameData& data) {
        UITextNumber* shown = self ? self->number.Get() : nullptr;
        if (shown != nullptr && data.user) shown->DOAnimation(0, data.user->totalCoin(), 0.0f);
    });
}

UITextNumber* CoinManager::Number() {
    const CoinManager* self = instance();
    return self ? self->number.Get() : nullptr;
}

const CoinManager::Particles* CoinManager::Particle() {
    const CoinManager* self = instance();
    return self && self->particle ? &*self->particle : nullptr;
}

int CoinManager::totalCoin() { return DataManager::UserData().totalCoin(); }

void CoinManager::SetTotalCoin(int value) { DataManager::UserData().SetTotalCoin(value); }

void CoinManager::Add(int numb, engine::Transform* from, engine::Transform* to) {
    const int start = totalCoin();
    SetTotalCoin(SaturatingAdd(start, numb));
    UITextNumber* counter = Number();
    if (counter == nullptr) return;
    const int total = totalCoin();
    if (numb <= 0) {
        counter->DOAnimation(start, total, 0.0f);
        return;
    }
    float countTime = CountSecondsWithoutParticles;
    if (const Particles* coins = Particle()) {
        countTime = coins->startLifetime * 0.5f;
        engine::GameObject* icon = instance()->defaultTarget.Get();
        engine::Transform* target = to != nullptr ? to : (icon ? &icon->transform() : nullptr);
        if (from != nullptr && coins->emit) coins->emit(numb + 1, *from, target);
    }
    counter->DOAnimation(start, total, countTime, 0.0f, "{0}");
}
