/*
 * Keeps a registry of effect pools by name and plays them on request. Pools come from child
 * objects, from clips handed in, or from files in a folder, whose reading is put off until the
 * pool is needed. Play and the arming routine both go through Opened, which drops a pool whose
 * file fails to open. The static calls reach the instance through a shared handle that OnCreated
 * sets, and pausing and resuming share a static list of held sources.
 */
#include "content/SoundFxManager.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Paths.h"
#include "platform/engine/StaticReset.h"

#include <filesystem>
#include <system_error>
#include <vector>

engine::Handle<SoundFxManager> SoundFxManager::managerHandle;
std::vector<engine::Handle<AudioSourceComponent>> SoundFxManager::heldByPause;

namespace {
namespace fs = std::filesystem;

const engine::StaticReset::Entry resetStatics{&SoundFxManager::ResetStatics};

}  // namespace

// The handle and the held list are static and outlive any one manager, so both are emptied here;
// the entry above registers this function.
void SoundFxManager::ResetStatics() {
    managerHandle.Reset();
    heldByPause.clear();
}

void SoundFxManager::PauseEffects() {
    SoundFxManager* self = manager();
    if (self == nullptr) return;
    for (const auto& [name, pool] : self->Pools()) {
        if (!pool) continue;
        for (const engine::Handle<AudioSourceFx>& fx : pool->AudioSourcesPool) {
            AudioSourceComponent* component = fx ? fx->audioSource.Get() : nullptr;
            // Only sources playing now are held, so ResumeEffects does not start one that was
            // already silent or paused.
            if (component == nullptr || !component->source().isPlaying()) continue;
            component->source().Pause();
            heldByPause.emplace_back(component);
        }
    }
}

void SoundFxManager::ResumeEffects() {
    for (const engine::Handle<AudioSourceComponent>& held : heldByPause) {
        // A source destroyed during the pause leaves an empty handle and is skipped.
        if (AudioSourceComponent* component = held.Get()) component->source().UnPause();
    }
    heldByPause.clear();
}

void SoundFxManager::OnCreated() { managerHandle = this; }

SoundFxManager::Registry& SoundFxManager::Pools() {
    if (!AudioDictionary) AudioDictionary.emplace();
    return *AudioDictionary;
}

void SoundFxManager::OnFirstFrame() {
    // The children are scanned only if nothing has called Pools() yet, since that call creates the
    // registry. Each child pool is filed under its object's name.
    if (!AudioDictionary) {
        Registry& pools = Pools();
        for (engine::Transform* child : transform().children()) {
            if (auto* pool = child->gameObject().GetComponent<AudioFxPool>()) pools[child->gameObject().name()] = pool;
        }
    }
    StartRoutine(ArmPools());
}

// From the second frame on, one pool after another: a run that ends on its
// first frame opens no effect file, and the effects are in well before a
// player can start a level.
engine::Routine SoundFxManager::ArmPools() {
    co_await engine::NextFrame();
    // Handles are copied out because Opened may erase from the registry, and other code may change
    // it while this routine is suspended. Each handle is tested again when its turn comes.
    std::vector<engine::Handle<AudioFxPool>> pools;
    for (const auto& [name, pool] : Pools()) pools.push_back(pool);
    for (const engine::Handle<AudioFxPool>& pool : pools) {
        if (pool && Opened(*pool)) co_await pool->IEMakeAudiosReady();
    }
}

// After a false return the pool has been removed and destroyed, so the caller must not touch it
// again.
bool SoundFxManager::Opened(AudioFxPool& pool) {
    if (!pool.waiting()) return true;
    if (pool.Open()) return true;
    // As if the file had never been there: plays of it are refused by name.
    RemoveAudioFx(&pool);
    return false;
}

// Null for an unknown name, an emptied handle or a file that fails to open. The last case also
// erases the entry, so found is not used after the call.
AudioFxPool* SoundFxManager::Opened(const std::string& name) {
    const Registry& pools = Pools();
    const auto found = pools.find(name);
    AudioFxPool* pool = found != pools.end() ? found->second.Get() : nullptr;
    return pool != nullptr && Opened(*pool) ? pool : nullptr;
}

float SoundFxManager::SoundLatency() {
    const SoundFxManager* self = manager();
    return self ? self->soundLatency : 0.0f;
}

// Without a manager, effects count as on.
bool SoundFxManager::IsOn() {
    const SoundFxManager* self = manager();
    return self == nullptr || self->isOn;
}

void SoundFxManager::Play(const std::string& name) {
    SoundFxManager* self = manager();
    if (self == nullptr) {
        engine::Log::Error(LogTag, "Play Error: " + name + " doesnt exist!");
        return;
    }
    AudioFxPool* pool = self->Opened(name);
    if (pool == nullptr) {
        engine::Log::Error(LogTag, "Play Error: " + name + " doesnt exist!");
        return;
    }
    self->audioFx = pool;
    pool->Play();
}

// A null clip, or one whose name is already registered, is ignored; the first pool keeps the name.
void SoundFxManager::AddSoundFx(const std::shared_ptr<engine::AudioClip>& clip) {
    if (!clip || Pools().contains(clip->name())) return;
    engine::GameObject* child = engine::GameObject::Create(clip->name(), &transform());
    auto* pool = child->AddComponent<AudioFxPool>();
    pool->Init(clip, soundLatency, 1.0f, 1);
    Pools()[clip->name()] = pool;
    // Pools added after the start are armed at once, or they could never play.
    pool->MakeAudiosReady();
}

void SoundFxManager::CreateSoundPool() {
    const fs::path dir = fs::path(engine::Paths::resourcesPath()) / Path;
    std::error_code error;
    fs::directory_iterator it(dir, error);
    if (error) {
        engine::Log::Error(LogTag, "CreateSoundPool: " + Path + " is not correct!?");
        return;
    }
    for (const fs::directory_entry& entry : it) {
        // Subfolders are not entered.
        if (entry.is_regular_file(error)) AddSoundFile(entry.path());
    }
}

// The file is read when the pool is first needed: armed after the first
// frame, played, or sized for a level.
void SoundFxManager::AddSoundFile(const fs::path& path) {
    const std::string name = path.stem().string();
    // Files that differ only in extension share a pool: click.ogg and click.wav both give "click",
    // and the second path joins the first pool's files. Once that pool is no longer waiting, a
    // further path is dropped.
    if (const auto found = Pools().find(name); found != Pools().end()) {
        if (AudioFxPool* pool = found->second.Get(); pool != nullptr && pool->waiting()) pool->files.push_back(path);
        return;
    }
    engine::GameObject* child = engine::GameObject::Create(name, &transform());
    auto* pool = child->AddComponent<AudioFxPool>();
    pool->files = {path};
    pool->Init(nullptr, soundLatency, 1.0f, 1);
    Pools()[name] = pool;
}

void SoundFxManager::RemoveAudioFx(AudioFxPool* pool) {
    if (pool == nullptr) return;
    Registry& pools = Pools();
    // Searched by pool, not by name, as the caller has only the pointer. A pool that is not
    // registered is still destroyed below.
    for (auto it = pools.begin(); it != pools.end(); ++it) {
        if (it->second.Get() == pool) {
            pools.erase(it);
            break;
        }
    }
    DestroyAudio(pool);
}

void SoundFxManager::DestroyAudio(AudioFxPool* pool) {
    if (pool != nullptr) pool->DestroyPool();
}

void SoundFxManager::ClearSoundPool() {
    // Destroying works from a copy, so the loop does not depend on the registry staying unchanged
    // meanwhile.
    std::vector<engine::Handle<AudioFxPool>> pools;
    for (const auto& [name, pool] : Pools()) pools.push_back(pool);
    for (const engine::Handle<AudioFxPool>& pool : pools) DestroyAudio(pool.Get());
    Pools().clear();
}
