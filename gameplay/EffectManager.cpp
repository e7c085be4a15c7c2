/*
 * Plays shared particle effects through static calls that look up the one manager and do nothing
 * visible without it. Road effects are addressed by a number that packs shape, size and state;
 * RoadFxTemplate unpacks it for both GetRoadFx, which spawns a pooled copy, and PlayRoadFx, which
 * emits from the template. OnFirstFrame prepares the pools and the element copies and gives
 * RoadFxComponent its way to fetch effects.
 */
#include "gameplay/EffectManager.h"

#include "gameplay/ObjectPool.h"
#include "gameplay/RoadFxComponent.h"
#include "platform/engine/Application.h"
#include "platform/engine/StaticReset.h"

namespace {
const engine::StaticReset::Entry resetStatics{[] { EffectManager::ResetStatics(); }};

void Replay(const engine::Handle<engine::ParticleSystem>& handle) {
    engine::ParticleSystem* system = handle.Get();
    if (system == nullptr) return;
    // The object is switched on first, so an effect left inactive in the scene can play.
    system->gameObject().SetActive(true);
    system->Play();
}
}  // namespace

void EffectManager::PlayPerfectFx() {
    // Counted before the lookup, so the request shows even when no manager exists; the other two
    // do the same.
    ++perfectCount;
    if (EffectManager* effects = Instance()) Replay(effects->perfectFx);
}

void EffectManager::PlayNormal() {
    ++normalCount;
    if (EffectManager* effects = Instance()) Replay(effects->normalFx);
}

void EffectManager::PlayFirework() {
    ++fireworkCount;
    if (EffectManager* effects = Instance())
        for (const auto& firework : effects->FireworkFxs) Replay(firework);
}

void EffectManager::EmitElementFx(const glm::vec3& position, int index, int emitCount) {
    EffectManager* effects = Instance();
    if (effects == nullptr || index < 0 || index >= static_cast<int>(effects->elementFx.size())) return;
    engine::ParticleSystem* system = effects->elementFx[static_cast<std::size_t>(index)].Get();
    if (system == nullptr) return;
    system->transform().SetPosition(position);
    system->Emit(emitCount);
}

int EffectManager::GetRoadFxCallID(int shape, int size, int state) { return shape * 100 + size * 10 + state; }

int EffectManager::GetRoadFxCallID(std::string_view shape, int size, int state) {
    // Any shape name other than the exact "Circle" counts as 0, the square tiles.
    return GetRoadFxCallID(shape == "Circle" ? 1 : 0, size, state);
}

engine::GameObject* EffectManager::RoadFxTemplate(int callID) const {
    const bool circle = callID >= 100 && callID <= 199;
    if (!circle && (callID < -99 || callID > 99)) return nullptr;
    // Drops the shape, leaving size and state. For 121 (circle, size 2, state 1) this is 21, and
    // the entry is 1 + 4 - 2 = 3, the fourth in circleFx; 10 gives entry 0 in tileFx.
    const int within = callID % 100;
    // state + 2 x size - 2; a size of 0 or a negative id falls outside the list.
    const int entry = within % 10 + 2 * (within / 10) - 2;
    const auto& list = circle ? circleFx : tileFx;
    if (entry < 0 || entry >= static_cast<int>(list.size())) return nullptr;
    return list[static_cast<std::size_t>(entry)].Get();
}

engine::GameObject* EffectManager::GetRoadFx(engine::Transform* parent, int callID, float yOffset) {
    EffectManager* effects = Instance();
    engine::GameObject* source = effects ? effects->RoadFxTemplate(callID) : nullptr;
    if (source == nullptr) return nullptr;
    return ObjectPool::Spawn(source, parent, glm::vec3(0.0f, yOffset, 0.0f));
}

void EffectManager::PlayRoadFx(const glm::vec3& position, int callID) {
    EffectManager* effects = Instance();
    engine::GameObject* source = effects ? effects->RoadFxTemplate(callID) : nullptr;
    if (source == nullptr) return;
    // Moves the template itself, with no pooled copy, so each call shifts the one shared system
    // before it emits.
    source->transform().SetPosition(position);
    if (auto* system = source->GetComponent<engine::ParticleSystem>()) system->Emit(1);
}

void EffectManager::OnFirstFrame() {
    // The tiles' hit effects are spawned only by tiles that carry them, and
    // where no frame is shown none do: their pools would stay unread.
    if (engine::Application::FramesShown()) {
        // Shared by both lists, so the large pool goes to one entry at most: the first of tileFx,
        // or of circleFx when tileFx is empty. An unset first handle uses the turn up.
        bool first = true;
        for (const auto& list : {&tileFx, &circleFx}) {
            for (const auto& effect : *list) {
                if (engine::GameObject* source = effect.Get())
                    ObjectPool::CreatePool(source, first ? FirstTileFxPool : poolCount);
                first = false;
            }
        }
    }
    for (auto& effect : elementFx) {
        engine::ParticleSystem* source = effect.Get();
        if (source == nullptr) continue;
        engine::GameObject* copy = engine::GameObject::Instantiate(source->gameObject(), &transform());
        copy->SetActive(true);
        // The copy takes the template's place in the list, so EmitElementFx moves and emits from
        // the copy, not the source.
        effect = copy->GetComponent<engine::ParticleSystem>();
    }
    // Captures nothing: GetRoadFx looks the manager up on each call, so the function holds no
    // pointer to this one.
    RoadFxComponent::roadFxSource = [](engine::Transform& parent, int callID, float offset) {
        return GetRoadFx(&parent, callID, offset);
    };
}

void EffectManager::ResetStatics() {
    perfectCount = 0;
    normalCount = 0;
    fireworkCount = 0;
}
