/*
 * Ties road notes to the effects they make when taken, and sizes the effect pools to a level.
 * EffectOf is the one mapping from note kind to effect name, used both to put players on the note
 * templates and to predict when each effect will be asked for. The prediction runs from PlayTimes
 * through VoicesFor to SizePools, which turns crowded moments into voice counts. BuildPools has to
 * come first: until the registry has its dictionary, SizePools returns without doing anything.
 */
#include "content/SoundFxRoad.h"

#include "content/AudioFxComponent.h"
#include "content/AudioFxPool.h"
#include "content/AudioFxPoolComponent.h"
#include "content/AudioSourceComponent.h"
#include "content/SoundFxManager.h"
#include "gameplay/NoteComponent.h"
#include "gameplay/PoolManager.h"
#include "level/LevelMap.h"
#include "level/LevelMaths.h"
#include "level/NoteObjectType.h"
#include "platform/engine/Log.h"

#include <algorithm>
#include <optional>
#include <string>

namespace {

// The effect a taken note of this kind makes, if any.
std::optional<std::string> EffectOf(NoteObjectType type) {
    // A kind that matches none of these tests makes no sound, and callers skip it. The tests run
    // in order, so a diamond is settled before the obstacle test sees it.
    if (IsDiamond(type) || type == NoteObjectType::XDR) return "fx_diamond";
    if (type == NoteObjectType::X1Star) return "fx_star";
    if (type == NoteObjectType::CP1 || type == NoteObjectType::CP2) return "fx_checkpoint";
    if (IsObstacleObject(type)) return "fx_die";
    return std::nullopt;
}

// The song time at which the ball reaches bonus-road depth z, having
// reached depth fromZ at fromTime: at the faster of the speeds at both ends,
// so that plays come no sooner than this.
double BonusTimeAt(const LevelMap& map, float fromZ, double fromTime, float z) {
    // From depth 10 to 30 with end speeds of 8 and 10, the ball is taken to need 20 / 10 = 2
    // seconds. A z behind fromZ adds no time, and a speed of zero or less returns fromTime rather
    // than dividing by it.
    const glm::vec3 start = map.bonusStartPosition;
    bool done = false;
    const float speed = std::max(LevelMaths::GetBonusRoadSpeed({start.x, start.y, fromZ}, done),
                                 LevelMaths::GetBonusRoadSpeed({start.x, start.y, z}, done));
    return speed > 0.0f ? fromTime + std::max(0.0f, z - fromZ) / speed : fromTime;
}

}  // namespace

void SoundFxRoad::BuildPools(SoundFxManager& registry) {
    registry.soundLatency = Latency;
    registry.CreateSoundPool();
    if (!registry.AudioDictionary) return;
    for (const auto& [name, pool] : *registry.AudioDictionary) {
        // Each pool is initialised again with the clip and volume it already has, so only the
        // latency point and the voice count are set from here.
        if (AudioFxPool* fx = pool.Get()) fx->Init(fx->clip, Latency, fx->Volume, Voices);
    }
}

// The players go on the templates, so this must run before the road makes copies from them.
// Entries without a template or without an effect are left alone.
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

// Nothing is created unless the note, the pool and its clip are all there, so an end flat without
// them stays silent.
void SoundFxRoad::AttachEnd(engine::GameObject& endFlat, SoundFxManager& registry) {
    NoteComponent* note = endFlat.GetComponentInChildren<NoteComponent>(true);
    AudioFxPool* pool = registry.Opened(EndSound);
    if (note == nullptr || pool == nullptr || !pool->clip) return;
    engine::GameObject* object = engine::GameObject::Create("EndSound", &endFlat.transform());
    // Wired before it wakes: it listens to the note from its creation.
    object->SetActive(false);
    object->AddComponent<AudioSourceComponent>();
    auto* sound = object->AddComponent<AudioFxComponent>();
    sound->objectBase = note;
    sound->PlayerStates = {ObjectState::Die};
    sound->clip = pool->clip;
    object->SetActive(true);
}

std::map<std::string, std::vector<double>> SoundFxRoad::PlayTimes(const LevelMap& map) {
    std::map<std::string, std::vector<double>> times;
    for (const auto& segment : map.roadDatas) {
        // The bonus road is run at its own speed, not at the song's.
        const bool bonus = segment == map.roadDatas.back() && segment->index == map.bonusSegmentIndex;
        // Bonus times are chained: the pair of z and at holds the last sounding note reached,
        // beginning at the bonus start and the segment's own time.
        float z = map.bonusStartPosition.z;
        double at = segment->atTime;
        for (const auto& piece : segment->pieceDatas) {
            for (const auto& tile : piece->tiles) {
                const std::optional<std::string> effect = tile ? EffectOf(tile->element) : std::nullopt;
                if (!effect) continue;
                if (bonus) {
                    // The time must be worked out before z moves on, as it measures the distance
                    // from the old z. From z 100 at 60 s, a note at 120 with speed 10 gives 62 s;
                    // a following note at 115 stays at 62 s and z stays at 120.
                    at = BonusTimeAt(map, z, at, tile->position.z);
                    z = std::max(z, tile->position.z);
                }
                times[*effect].push_back(bonus ? at : tile->attime);
            }
        }
    }
    // Tiles are gathered in piece order, which need not be time order, and MostWithin relies on
    // rising times.
    for (auto& [name, list] : times) std::sort(list.begin(), list.end());
    return times;
}

// Slides a window over the sorted times. With 1.0, 1.2, 1.4, 1.8 and a window of 0.5, the third
// play still overlaps the first, giving 3; at 1.8 the first two drop out, leaving 2, so the answer
// is 3. The window must be above zero, so that the inner loop stops at last at the latest.
int SoundFxRoad::MostWithin(const std::vector<double>& times, double window) {
    int most = 0;
    std::size_t first = 0;
    for (std::size_t last = 0; last < times.size(); ++last) {
        while (times[last] - times[first] >= window) ++first;
        most = std::max(most, static_cast<int>(last - first + 1));
    }
    return most;
}

std::map<std::string, int> SoundFxRoad::VoicesFor(const LevelMap& map,
                                                  const std::function<double(const std::string&)>& busyTime) {
    std::map<std::string, int> voices;
    for (const auto& [name, times] : PlayTimes(map)) voices[name] = MostWithin(times, busyTime(name));
    return voices;
}

void SoundFxRoad::SizePools(SoundFxManager& registry, const LevelMap& map) {
    if (!registry.AudioDictionary) return;
    const SoundFxManager::Registry& pools = *registry.AudioDictionary;
    const auto busyTime = [&registry](const std::string& name) {
        const AudioFxPool* pool = registry.Opened(name);
        // A clip of 0.6 s keeps its voice busy for 0.75 s. A missing clip still counts the slack,
        // which keeps the window positive.
        return (pool && pool->clip ? pool->clip->length() : 0.0) + ArmSlack;
    };
    for (const auto& [name, voices] : VoicesFor(map, busyTime)) {
        // Looked up only now because measuring the busy times calls Opened, which can drop a pool
        // whose file holds no sound. Pools that already have enough voices are never shrunk.
        const auto found = pools.find(name);
        AudioFxPool* pool = found != pools.end() ? found->second.Get() : nullptr;
        if (pool == nullptr || voices <= pool->PoolCount) continue;
        engine::Log::DebugF("SoundFxRoad", "{}: {} voices for this level, {} before", name, voices, pool->PoolCount);
        pool->EnsureVoices(voices);
    }
}
