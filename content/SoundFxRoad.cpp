#include "content/SoundFxRoad.h"

#include "content/AudioFxPool.h"
#include "content/AudioFxPoolComponent.h"
#include "content/SoundFxManager.h"
#include "gameplay/NoteComponent.h"
#include "gameplay/PoolManager.h"
#include "level/NoteObjectType.h"

#include <optional>
#include <string>

namespace {

// The effect a taken note of this kind makes, if any.
std::optional<std::string> EffectOf(NoteObjectType type) {
    if (IsDiamond(type) || type == NoteObjectType::XDR) return "fx_diamond";
    if (type == NoteObjectType::X1Star) return "fx_star";
    if (type == NoteObjectType::CP1 || type == NoteObjectType::CP2) return "fx_checkpoint";
    if (IsObstacleObject(type)) return "fx_die";
    return std::nullopt;
}

}  // namespace

void SoundFxRoad::BuildPools(SoundFxManager& registry) {
    registry.soundLatency = Latency;
    registry.CreateSoundPool();
    if (!registry.AudioDictionary) return;
    for (const auto& [name, pool] : *registry.AudioDictionary) {
        if (AudioFxPool* fx = pool.Get()) fx->Init(fx->clip, Latency, fx->Volume, Voices);
    }
}

void SoundFxRoad::Attach(PoolManager& pools) {
    for (const auto& entry : pools.noteObjectDatas.noteShapeDatas) {
        engine::GameObject* note = entry.template_.Get();
        const std::optional<std::string> effect = EffectOf(entry.type);
        if (note == nullptr || !effect) continue;
        auto* player = note->AddComponent<AudioFxPoolComponent>();
        // Copies find the note again on their own object.
        player->objectBase = note->GetComponent<NoteComponent>();
        player->PlayerStates = {ObjectState::Die};
        player->soundName = *effect;
    }
}
