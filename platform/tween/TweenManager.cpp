#include "platform/tween/TweenManager.h"

#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/StaticReset.h"
#include "platform/engine/Time.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <type_traits>
#include <vector>

namespace engine {

namespace {

struct TweenSlot {
    Tween* tween = nullptr;
    std::uint32_t generation = 1;
};

struct ManagerState {
    // In creation order, which is also update order.
    std::vector<std::unique_ptr<Tween>> tweens;
    // Slot 0 stays empty so that a default handle never finds a tween.
    std::vector<TweenSlot> slots{TweenSlot{}};
    std::vector<std::uint32_t> freeSlots;
    int busy = 0;
    // Tween::Endings() as of the last sweep.
    std::uint64_t endingsSwept = 0;
    bool updating = false;
    Ease defaultEase = Ease::OutQuad;
    std::optional<std::uint64_t> systemId;
    bool resetRegistered = false;
};

ManagerState& State() {
    static ManagerState state;
    return state;
}

// Every tween carries four floats; narrower values use the first ones.
glm::vec4 Widen(float v) { return {v, 0.0f, 0.0f, 0.0f}; }
glm::vec4 Widen(const glm::vec2& v) { return {v, 0.0f, 0.0f}; }
glm::vec4 Widen(const glm::vec3& v) { return {v, 0.0f}; }
glm::vec4 Widen(const glm::vec4& v) { return v; }

template <class T>
T Narrow(const glm::vec4& v) {
    if constexpr (std::is_same_v<T, float>) {
        return v.x;
    } else {
        return T(v);
    }
}

template <class T>
std::unique_ptr<Tween> MakeValueTween(std::function<T()> getter, std::function<void(T)> setter, const T& endValue,
                                      float duration) {
    Tween::Getter wideGetter;
    if (getter) {
        wideGetter = [getter = std::move(getter)] { return Widen(getter()); };
    }
    Tween::Setter wideSetter;
    if (setter) {
        wideSetter = [setter = std::move(setter)](const glm::vec4& v) { setter(Narrow<T>(v)); };
    }
    auto tween = std::make_unique<Tween>(std::move(wideGetter), std::move(wideSetter), Widen(endValue), duration);
    tween->settings.ease = State().defaultEase;
    return tween;
}

// What a path tween's getter and setter share: the tween itself only runs a
// progress value from 0 to 1, which the setter turns into a point.
struct PathState {
    std::vector<glm::vec3> waypoints;
    PathType type = PathType::CatmullRom;
    PathCurve curve;
    // The owning tween's settings; the tween owns the setter that reads them.
    const TweenSettings* settings = nullptr;

    glm::vec3 At(float progress) const {
        const bool incremental = settings != nullptr && settings->loopType == LoopType::Incremental;
        return incremental ? curve.EvaluateRepeating(progress) : curve.Evaluate(progress);
    }
};

std::unique_ptr<Tween> MakePathTween(std::function<glm::vec3()> getter, std::function<void(glm::vec3)> setter,
                                     std::vector<glm::vec3> waypoints, float duration, PathType type) {
    auto path = std::make_shared<PathState>();
    path->waypoints = std::move(waypoints);
    path->type = type;
    // Without a getter the path starts at its first waypoint.
    Tween::Getter progressGetter = [path, getter = std::move(getter)] {
        const glm::vec3 fallback = path->waypoints.empty() ? glm::vec3(0.0f) : path->waypoints.front();
        path->curve = PathCurve(getter ? getter() : fallback, path->waypoints, path->type);
        return glm::vec4(0.0f);
    };
    Tween::Setter progressSetter;
    if (setter) {
        progressSetter = [path, setter = std::move(setter)](const glm::vec4& v) { setter(path->At(v.x)); };
    }
    auto tween = std::make_unique<Tween>(std::move(progressGetter), std::move(progressSetter),
                                         glm::vec4(1.0f, 0.0f, 0.0f, 0.0f), duration);
    tween->settings.ease = State().defaultEase;
    path->settings = &tween->settings;
    return tween;
}

}  // namespace

TweenManager::BusyScope::BusyScope() {
    ++State().busy;
}

TweenManager::BusyScope::~BusyScope() {
    --State().busy;
}

TweenHandle TweenManager::To(std::function<float()> getter, std::function<void(float)> setter, float endValue,
                             float duration) {
    return Add(MakeValueTween(std::move(getter), std::move(setter), endValue, duration));
}

TweenHandle TweenManager::To(std::function<glm::vec2()> getter, std::function<void(glm::vec2)> setter,
                             glm::vec2 endValue, float duration) {
    return Add(MakeValueTween(std::move(getter), std::move(setter), endValue, duration));
}

TweenHandle TweenManager::To(std::function<glm::vec3()> getter, std::function<void(glm::vec3)> setter,
                             glm::vec3 endValue, float duration) {
    return Add(MakeValueTween(std::move(getter), std::move(setter), endValue, duration));
}

TweenHandle TweenManager::To(std::function<glm::vec4()> getter, std::function<void(glm::vec4)> setter,
                             glm::vec4 endValue, float duration) {
    return Add(MakeValueTween(std::move(getter), std::move(setter), endValue, duration));
}

TweenHandle TweenManager::Path(std::function<glm::vec3()> getter, std::function<void(glm::vec3)> setter,
                               std::vector<glm::vec3> waypoints, float duration, PathType type) {
    return Add(MakePathTween(std::move(getter), std::move(setter), std::move(waypoints), duration, type));
}

TweenHandle TweenManager::Path(std::function<glm::vec3()> getter, std::function<void(glm::vec3)> setter,
                               const TweenPath& path, float duration) {
    return Path(std::move(getter), std::move(setter), path.waypoints, duration, path.type);
}

TweenHandle TweenManager::DelayedCall(float seconds, std::function<void()> action, bool unscaled) {
    auto tween = std::make_unique<Tween>(seconds, std::move(action));
    tween->settings.unscaled = unscaled;
    // A wait has no curve; Linear keeps Elapsed and progress plain.
    tween->settings.ease = Ease::Linear;
    return Add(std::move(tween));
}

int TweenManager::Kill(int id, bool complete) {
    return EndMatching([id](const Tween& t) { return t.MatchesId(id); }, complete);
}

int TweenManager::Kill(const std::string& id, bool complete) {
    return EndMatching([&id](const Tween& t) { return t.MatchesId(id); }, complete);
}

int TweenManager::Kill(const Object* target, bool complete) {
    return EndMatching([target](const Tween& t) { return t.MatchesTarget(target); }, complete);
}

int TweenManager::Complete(int id) {
    return Kill(id, true);
}

int TweenManager::Complete(const std::string& id) {
    return Kill(id, true);
}

int TweenManager::Complete(const Object* target) {
    return Kill(target, true);
}

int TweenManager::KillAll(bool complete) {
    return EndMatching([](const Tween&) { return true; }, complete);
}

bool TweenManager::IsTweening(int id) {
    return AnyLive([id](const Tween& t) { return t.MatchesId(id); });
}

bool TweenManager::IsTweening(const std::string& id) {
    return AnyLive([&id](const Tween& t) { return t.MatchesId(id); });
}

bool TweenManager::IsTweening(const Object* target) {
    return AnyLive([target](const Tween& t) { return t.MatchesTarget(target); });
}

int TweenManager::TotalPlaying() {
    const auto& tweens = State().tweens;
    return static_cast<int>(std::count_if(tweens.begin(), tweens.end(), [](const std::unique_ptr<Tween>& t) {
        return !t->finished() && !t->paused();
    }));
}

void TweenManager::Update(float scaledDelta, float unscaledDelta) {
    ManagerState& state = State();
    // A callback that updates the manager again would run tweens twice a frame.
    if (state.updating || state.busy > 0) {
        return;
    }
    state.updating = true;
    {
        const BusyScope busy;
        // Tweens created from here on wait for the next update.
        const std::size_t count = state.tweens.size();
        for (std::size_t i = 0; i < count; ++i) {
            Tween& tween = *state.tweens[i];
            if (!tween.Tick(tween.settings.unscaled ? unscaledDelta : scaledDelta)) ProceedSafely(tween);
        }
    }
    state.updating = false;
    RemoveFinished();
}

void TweenManager::Install() {
    ManagerState& state = State();
    Application& app = Application::Instance();
    if (!state.systemId || !app.HasSystem(*state.systemId)) {
        state.systemId = app.AddSystem(FrameStage::Tweens, [] {
            Update(Time::deltaTime(), Time::unscaledDeltaTime());
        });
    }
    if (!state.resetRegistered) {
        state.resetRegistered = true;
        StaticReset::Register([] { Reset(); });
    }
}

void TweenManager::Reset() {
    ManagerState& state = State();
    for (const std::unique_ptr<Tween>& tween : state.tweens) {
        tween->Kill();
    }
    state.defaultEase = Ease::OutQuad;
    RemoveFinished();
}

void TweenManager::SetDefaultEase(Ease ease) {
    State().defaultEase = ease;
}

Ease TweenManager::defaultEase() {
    return State().defaultEase;
}

TweenHandle TweenManager::Add(std::unique_ptr<Tween> tween) {
    ManagerState& state = State();
    std::uint32_t slot = 0;
    if (!state.freeSlots.empty()) {
        slot = state.freeSlots.back();
        state.freeSlots.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(state.slots.size());
        state.slots.emplace_back();
    }
    tween->slot = slot;
    state.slots[slot].tween = tween.get();
    state.tweens.push_back(std::move(tween));
    return TweenHandle(slot, state.slots[slot].generation);
}

Tween* TweenManager::Find(std::uint32_t slot, std::uint32_t generation) {
    const ManagerState& state = State();
    if (slot == 0 || slot >= state.slots.size() || state.slots[slot].generation != generation) {
        return nullptr;
    }
    Tween* tween = state.slots[slot].tween;
    return tween != nullptr && !tween->finished() ? tween : nullptr;
}

template <class Match>
int TweenManager::EndMatching(const Match& match, bool complete) {
    ManagerState& state = State();
    int ended = 0;
    {
        const BusyScope busy;
        // Tweens that completion callbacks create are not part of this call.
        const std::size_t count = state.tweens.size();
        for (std::size_t i = 0; i < count; ++i) {
            Tween& tween = *state.tweens[i];
            if (!tween.finished() && match(tween)) {
                EndTween(tween, complete);
                ++ended;
            }
        }
    }
    RemoveFinished();
    return ended;
}

template <class Match>
bool TweenManager::AnyLive(const Match& match) {
    const auto& tweens = State().tweens;
    return std::any_of(tweens.begin(), tweens.end(),
                       [&match](const std::unique_ptr<Tween>& t) { return !t->finished() && match(*t); });
}

void TweenManager::EndTween(Tween& tween, bool complete) {
    const BusyScope busy;
    if (complete) {
        try {
            tween.Complete();
        } catch (const std::exception& e) {
            Log::ErrorF("Tween", "a callback threw while completing: {}", e.what());
        }
    }
    tween.Kill();
}

void TweenManager::ProceedSafely(Tween& tween) {
    // One faulty callback ends its own tween, not the frame.
    try {
        tween.Proceed();
    } catch (const std::exception& e) {
        Log::ErrorF("Tween", "a callback threw, tween killed: {}", e.what());
        tween.Kill();
    }
}

void TweenManager::RemoveFinished() {
    ManagerState& state = State();
    if (state.busy > 0) {
        return;
    }
    // Most frames end no tween at all.
    if (Tween::Endings() == state.endingsSwept) {
        return;
    }
    state.endingsSwept = Tween::Endings();
    for (const std::unique_ptr<Tween>& tween : state.tweens) {
        if (tween->finished()) {
            TweenSlot& slot = state.slots[tween->slot];
            slot.tween = nullptr;
            ++slot.generation;
            state.freeSlots.push_back(tween->slot);
        }
    }
    std::erase_if(state.tweens, [](const std::unique_ptr<Tween>& t) { return t->finished(); });
}

}  // namespace engine
