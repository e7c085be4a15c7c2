#include "platform/tween/TweenManager.h"

#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/StaticReset.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Time.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <optional>
#include <span>
#include <type_traits>
#include <vector>

namespace engine {

namespace {

struct TweenSlot {
    Tween* tween = nullptr;
    std::uint32_t generation = 1;
};

// When a resting tween is due, on the clock it runs by.
struct WakeUp {
    double due = 0.0;
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;
    std::uint32_t serial = 0;
    // Heap order: the earliest due on top.
    bool operator<(const WakeUp& other) const { return due > other.due; }
};

// The time of every update added up, as each tween adds its own.
struct RestClock {
    double now = 0.0;
    // A heap, the earliest due on top.
    std::vector<WakeUp> queue;
    // That earliest due, kept apart: every update asks. Never when none is
    // queued (a clock gone infinite still finds none).
    double next = std::numeric_limits<double>::infinity();
    // Whether the earliest wake-up has come.
    bool Due() const { return next <= now && !queue.empty(); }
    void Push(const WakeUp& entry) {
        queue.push_back(entry);
        std::push_heap(queue.begin(), queue.end());
        next = queue.front().due;
    }
    WakeUp Pop() {
        std::pop_heap(queue.begin(), queue.end());
        const WakeUp entry = queue.back();
        queue.pop_back();
        next = queue.empty() ? std::numeric_limits<double>::infinity() : queue.front().due;
        return entry;
    }
    void Clear() {
        queue.clear();
        next = std::numeric_limits<double>::infinity();
    }
};

// Past this many logged frames, resting tweens are brought up to date and
// their wake-ups worked out again, so the log stays short and the sums the
// wake-ups are worked out from stay close to the tweens' own.
constexpr std::size_t kLogLimit = 4096;

// A rest costs as much as several walked frames (the wake-up, the
// catch-up, the place in the walk again): a shorter one stays in the walk.
constexpr double kRestFrames = 5.0;

// The target of a resting tween: its death must end the tween on the update
// it would have ended on in the walk.
struct Watch {
    Handle<const Object> target;
    Tween* tween = nullptr;
};

// How many tweens were given each target address, in one open-addressed
// table: every tween given a target adds and drops a count, and kills by
// target ask it, which a node-based map made cost a dozen times more.
class TargetCounts {
public:
    bool contains(const Object* key) const { return count(key) > 0; }
    std::uint32_t count(const Object* key) const {
        if (size_ == 0) return 0;
        for (std::size_t i = Home(key);; i = (i + 1) & mask_) {
            if (slots_[i].key == key) return slots_[i].count;
            if (slots_[i].key == nullptr) return 0;
        }
    }
    void Add(const Object* key) {
        // At most half full, so that runs of taken slots stay short.
        if ((size_ + 1) * 2 > slots_.size()) Grow();
        std::size_t i = Home(key);
        while (slots_[i].key != nullptr && slots_[i].key != key) i = (i + 1) & mask_;
        if (slots_[i].key == nullptr) {
            slots_[i].key = key;
            ++size_;
        }
        ++slots_[i].count;
    }
    void Drop(const Object* key) {
        if (size_ == 0) return;
        std::size_t i = Home(key);
        while (slots_[i].key != key) {
            if (slots_[i].key == nullptr) return;
            i = (i + 1) & mask_;
        }
        if (--slots_[i].count > 0) return;
        // Shifts later entries of the run back into the hole, so that no
        // lookup stops early at it.
        std::size_t hole = i;
        for (std::size_t j = (i + 1) & mask_; slots_[j].key != nullptr; j = (j + 1) & mask_) {
            const std::size_t home = Home(slots_[j].key);
            if (((j - home) & mask_) >= ((j - hole) & mask_)) {
                slots_[hole] = slots_[j];
                hole = j;
            }
        }
        slots_[hole] = {};
        --size_;
    }

private:
    struct Slot {
        const Object* key = nullptr;
        std::uint32_t count = 0;
    };
    std::size_t Home(const Object* key) const {
        const std::uint64_t h = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key)) * 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(h >> 32) & mask_;
    }
    void Grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(old.empty() ? 16 : old.size() * 2, Slot{});
        mask_ = slots_.size() - 1;
        for (const Slot& slot : old) {
            if (slot.key == nullptr) continue;
            std::size_t i = Home(slot.key);
            while (slots_[i].key != nullptr) i = (i + 1) & mask_;
            slots_[i] = slot;
        }
    }

    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    std::size_t size_ = 0;
};

struct ManagerState {
    ManagerState() = default;
    ManagerState(const ManagerState&) = delete;
    ManagerState& operator=(const ManagerState&) = delete;
    ~ManagerState() {
        for (Tween* tween : tweens) delete tween;
    }
    // In creation order, which is also update order. Owned here, and freed
    // as they are swept: plain pointers. A swept tween leaves a null in its
    // place (each tween knows its own), so that a sweep neither searches
    // nor moves the tweens it keeps; the nulls are closed up once they are
    // as many as the tweens left.
    std::vector<Tween*> tweens;
    std::size_t holes = 0;
    // The tweens each update walks, in the same order: all but the resting ones.
    std::vector<Tween*> walk;
    // Scaled and unscaled.
    RestClock clocks[2];
    // The frame deltas since the oldest rest began, scaled and unscaled,
    // each already floored at 0 and widened as a tween adds it. Kept as runs
    // of the same delta: most frames last as long as the one before, and a
    // run is added up in a few steps. The run still going on is kept apart,
    // by its bits alone, so that a frame like the one before only compares.
    struct DeltaLog {
        struct Run {
            double delta = 0.0;
            // The frame count once the run is over.
            std::size_t end = 0;
        };
        // The runs that are over.
        std::vector<Run> column[2];
        // The delta of the run still going on, which ends at frames.
        std::uint64_t current[2] = {0, 0};
        std::size_t frames = 0;
        std::size_t size() const { return frames; }
        double Current(std::size_t k) const { return std::bit_cast<double>(current[k]); }
        void clear() {
            column[0].clear();
            column[1].clear();
            frames = 0;
        }
        void Add(const double (&added)[2]) {
            // Bit for bit: the same bits add the same way.
            const auto scaled = std::bit_cast<std::uint64_t>(added[0]);
            const auto unscaled = std::bit_cast<std::uint64_t>(added[1]);
            if (frames == 0) {
                current[0] = scaled;
                current[1] = unscaled;
            } else {
                if (scaled != current[0]) Close(0, scaled);
                if (unscaled != current[1]) Close(1, unscaled);
            }
            ++frames;
        }
        void Close(std::size_t k, std::uint64_t next) {
            column[k].push_back({Current(k), frames});
            current[k] = next;
        }
    } log;
    std::size_t sleeping = 0;
    std::vector<Watch> watches;
    // How many listed tweens were given each target address, finished ones
    // until swept: never fewer than those a kill by that target would find.
    TargetCounts targeted;
    // Object::deaths() when the watched targets were last looked at: no
    // target died while it stays.
    std::uint64_t watchedStamp = 0;
    bool resting = true;
    std::uint64_t nextOrder = 0;
    // While the walk runs: whether it is at a tween yet, its place and its end.
    bool walking = false;
    bool stepping = false;
    std::size_t cursor = 0;
    std::size_t walkEnd = 0;
    // The order of the tween the walk is at, 0 before the first: the one at
    // its place, which an insertion before it moves along with it, so that
    // no step needs to note it.
    std::uint64_t Current() const { return stepping ? walk[cursor]->order : 0; }
    bool slept = false;
    // Slot 0 stays empty so that a default handle never finds a tween.
    std::vector<TweenSlot> slots{TweenSlot{}};
    std::vector<std::uint32_t> freeSlots;
    int busy = 0;
    Ease defaultEase = Ease::OutQuad;
    std::optional<std::uint64_t> systemId;
    bool resetRegistered = false;
};

// As BusyScope, on a state already at hand: each State() asks again
// whether the state was made yet.
class Busy {
public:
    explicit Busy(ManagerState& state) : state_(state) { ++state_.busy; }
    ~Busy() { --state_.busy; }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    ManagerState& state_;
};

// Inlined: every update and handle call asks for it, some many times.
[[gnu::always_inline]] inline ManagerState& State() {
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

// A getter and a setter of one of the value types.
template <class T>
class ValueOf final : public TweenValue, public Recycled<ValueOf<T>> {
public:
    ValueOf(std::function<T()> getter, std::function<void(T)> setter)
        : getter_(std::move(getter)), setter_(std::move(setter)) {}
    bool CanRead() const override { return static_cast<bool>(getter_); }
    glm::vec4 Read() override { return Widen(getter_()); }
    bool CanWrite() const override { return static_cast<bool>(setter_); }
    void Write(const glm::vec4& value) override { setter_(Narrow<T>(value)); }

private:
    std::function<T()> getter_;
    std::function<void(T)> setter_;
};

// A part of a transform, read and written on the transform itself: tiles
// move and grow by the hundred, and each write went through two calls.
template <TransformPart Part>
class TransformValue final : public TweenValue, public Recycled<TransformValue<Part>> {
public:
    explicit TransformValue(Transform& transform) : transform_(&transform) {}
    bool CanRead() const override { return true; }
    glm::vec4 Read() override {
        if constexpr (Part == TransformPart::Position) return Widen(transform_->position());
        else if constexpr (Part == TransformPart::LocalPosition) return Widen(transform_->localPosition());
        else return Widen(transform_->localScale());
    }
    bool CanWrite() const override { return true; }
    void Write(const glm::vec4& value) override {
        const glm::vec3 v = Narrow<glm::vec3>(value);
        if constexpr (Part == TransformPart::Position) transform_->SetPosition(v);
        else if constexpr (Part == TransformPart::LocalPosition) transform_->SetLocalPosition(v);
        else transform_->SetLocalScale(v);
    }

private:
    Transform* transform_;
};

template <class T>
std::unique_ptr<Tween> MakeValueTween(std::function<T()> getter, std::function<void(T)> setter, const T& endValue,
                                      float duration) {
    auto value = std::make_unique<ValueOf<T>>(std::move(getter), std::move(setter));
    auto tween = std::make_unique<Tween>(std::move(value), Widen(endValue), duration);
    tween->settings.ease = State().defaultEase;
    return tween;
}

// Curves and waypoint lists of ended path tweens, kept with the room their
// lists hold: path tweens start by the hundred (a tile each), and a kept
// list filled again in place takes nothing from the heap. Never torn down,
// as the block store.
template <class T>
std::vector<T>& Spares() {
    static auto* spare = new std::vector<T>();
    return *spare;
}
// Curves are kept whole, by pointer: handing one over moves no lists.
std::vector<std::unique_ptr<PathCurve>>& SpareCurves() { return Spares<std::unique_ptr<PathCurve>>(); }
// Hands a list's room back to the store, unless the store is full.
template <class T>
void Keep(T&& kept, std::size_t limit) {
    std::vector<std::decay_t<T>>& spare = Spares<std::decay_t<T>>();
    if (spare.size() >= limit) return;
    try {
        spare.push_back(std::move(kept));
    } catch (...) {
        // No room to keep it: it goes back instead.
    }
}
constexpr std::size_t kSpareCurves = 64;

// A path tween itself only runs a progress value from 0 to 1, which the
// value turns into a point; its start is read when the tween starts.
class PathValue final : public TweenValue, public Recycled<PathValue> {
public:
    PathValue(std::function<glm::vec3()> getter, std::function<void(glm::vec3)> setter,
              std::vector<glm::vec3> waypoints, PathType type)
        : getter_(std::move(getter)), setter_(std::move(setter)), waypoints_(std::move(waypoints)), type_(type) {}
    // Starts at the transform's position and moves it.
    // The waypoints are copied into a kept list's room.
    PathValue(Transform& transform, std::span<const glm::vec3> waypoints, PathType type)
        : transform_(&transform), type_(type) {
        std::vector<std::vector<glm::vec3>>& spare = Spares<std::vector<glm::vec3>>();
        if (!spare.empty()) {
            waypoints_ = std::move(spare.back());
            spare.pop_back();
        }
        waypoints_.assign(waypoints.begin(), waypoints.end());
    }
    PathValue(const PathValue&) = delete;
    PathValue& operator=(const PathValue&) = delete;
    ~PathValue() override {
        if (waypoints_.capacity() > 0) Keep(std::move(waypoints_), kSpareCurves);
        if (curve_ != nullptr) Keep(std::move(curve_), kSpareCurves);
    }
    bool CanRead() const override { return true; }
    // Without a getter the path starts at its first waypoint.
    glm::vec4 Read() override {
        const glm::vec3 fallback = waypoints_.empty() ? glm::vec3(0.0f) : waypoints_.front();
        const glm::vec3 start = transform_ ? transform_->position() : getter_ ? getter_() : fallback;
        if (curve_ == nullptr) {
            std::vector<std::unique_ptr<PathCurve>>& spare = SpareCurves();
            if (spare.empty()) {
                curve_ = std::make_unique<PathCurve>();
            } else {
                curve_ = std::move(spare.back());
                spare.pop_back();
            }
        }
        curve_->Rebuild(start, waypoints_, type_);
        return glm::vec4(0.0f);
    }
    bool CanWrite() const override { return transform_ != nullptr || static_cast<bool>(setter_); }
    void Write(const glm::vec4& value) override {
        glm::vec3 point;
        At(value.x, point);
        if (transform_ != nullptr) transform_->SetPosition(point);
        else setter_(point);
    }

    // The owning tween's settings, which outlive this value.
    const TweenSettings* settings = nullptr;

private:
    void At(float progress, glm::vec3& point) const {
        // Never built: as a curve of no points, at the origin.
        if (curve_ == nullptr) {
            point = glm::vec3(0.0f);
            return;
        }
        const bool incremental = settings != nullptr && settings->loopType == LoopType::Incremental;
        if (incremental) point = curve_->EvaluateRepeating(progress);
        else curve_->Evaluate(progress, point);
    }

    std::function<glm::vec3()> getter_;
    std::function<void(glm::vec3)> setter_;
    Transform* transform_ = nullptr;
    std::vector<glm::vec3> waypoints_;
    PathType type_ = PathType::CatmullRom;
    // Built when the tween starts, in a kept curve's room where there is one.
    std::unique_ptr<PathCurve> curve_;
};

std::unique_ptr<Tween> MakePathTween(std::unique_ptr<PathValue> value, float duration) {
    PathValue& path = *value;
    auto tween = std::make_unique<Tween>(std::move(value), glm::vec4(1.0f, 0.0f, 0.0f, 0.0f), duration);
    tween->settings.ease = State().defaultEase;
    path.settings = &tween->settings;
    return tween;
}

}  // namespace

// Inline: every update takes one.
inline TweenManager::BusyScope::BusyScope() {
    ++State().busy;
}

inline TweenManager::BusyScope::~BusyScope() {
    --State().busy;
}

// Inline: kills call it whether or not they ended a tween, and most find none.
inline void TweenManager::RemoveFinished() {
    if (!Tween::Ended().empty() && State().busy == 0) SweepEnded();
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
    return Add(MakePathTween(
        std::make_unique<PathValue>(std::move(getter), std::move(setter), std::move(waypoints), type), duration));
}

TweenHandle TweenManager::To(Transform& transform, TransformPart part, glm::vec3 endValue, float duration,
                             float delay) {
    std::unique_ptr<TweenValue> value;
    switch (part) {
        case TransformPart::Position: value = std::make_unique<TransformValue<TransformPart::Position>>(transform); break;
        case TransformPart::LocalPosition:
            value = std::make_unique<TransformValue<TransformPart::LocalPosition>>(transform);
            break;
        case TransformPart::LocalScale:
            value = std::make_unique<TransformValue<TransformPart::LocalScale>>(transform);
            break;
    }
    auto tween = std::make_unique<Tween>(std::move(value), Widen(endValue), duration);
    tween->settings.ease = State().defaultEase;
    tween->settings.delay = std::max(0.0f, delay);
    return Targeting(std::move(tween), transform);
}

TweenHandle TweenManager::Path(Transform& transform, std::span<const glm::vec3> waypoints, float duration,
                               PathType type) {
    return Targeting(MakePathTween(std::make_unique<PathValue>(transform, waypoints, type), duration), transform);
}

TweenHandle TweenManager::Targeting(std::unique_ptr<Tween> tween, Transform& transform) {
    const Object* target = &transform.gameObject();
    tween->settings.hasTarget = true;
    tween->settings.target = Handle<const Object>(target);
    tween->TargetChanged();
    Tween& added = *tween;
    const TweenHandle handle = Add(std::move(tween));
    CountTarget(added, target);
    return handle;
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
    ManagerState& state = State();
    std::uint32_t left = target != nullptr ? state.targeted.count(target) : 0;
    if (left == 0) {
        RemoveFinished();
        return 0;
    }
    if (complete) return EndMatching([target](const Tween& t) { return t.MatchesTarget(target); }, complete);
    // Killing runs no callback, so the list stays as it is: once as many
    // tweens counted under the target were passed as it counts, no later
    // one can match. The ones looked for mostly sit near the front.
    int ended = 0;
    {
        const BusyScope busy;
        for (std::size_t i = 0; i < state.tweens.size() && left > 0; ++i) {
            Tween* at = state.tweens[i];
            if (at == nullptr || at->countedTarget != target) continue;
            Tween& tween = *at;
            --left;
            if (!tween.finished() && tween.MatchesTarget(target)) {
                EndTween(tween, false);
                ++ended;
            }
        }
    }
    RemoveFinished();
    return ended;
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
    return Targeted(target) && AnyLive([target](const Tween& t) { return t.MatchesTarget(target); });
}

int TweenManager::TotalPlaying() {
    const auto& tweens = State().tweens;
    return static_cast<int>(std::count_if(tweens.begin(), tweens.end(), [](const Tween* t) {
        return t != nullptr && !t->finished() && !t->paused();
    }));
}

// Inline: the walk calls it for every tween. True when the tween only
// waited.
inline bool TweenManager::StepSafely(Tween& tween, double delta) {
    // One faulty callback ends its own tween, not the frame.
    try {
        return tween.Step(delta);
    } catch (const std::exception& e) {
        Log::ErrorF("Tween", "a callback threw, tween killed: {}", e.what());
        tween.Kill();
        return false;
    }
}

void TweenManager::Update(float scaledDelta, float unscaledDelta) {
    ManagerState& state = State();
    // A callback that updates the manager again would run tweens twice a
    // frame: the whole walk runs busy.
    if (state.busy > 0) {
        return;
    }
    {
        const Busy busy(state);
        // Mostly some tween rests and the log is short.
        if (state.sleeping == 0 || state.log.size() >= kLogLimit) TrimLog();
        // Floored at 0 (a NaN too) and widened, as every tween adds them.
        const double added[2] = {std::max(0.0f, scaledDelta), std::max(0.0f, unscaledDelta)};
        state.clocks[0].now += added[0];
        state.clocks[1].now += added[1];
        if (state.sleeping > 0) state.log.Add(added);
        state.walking = true;
        // Tweens created from here on wait for the next update.
        state.walkEnd = state.walk.size();
        // Most updates no target died and nothing is due: the walk starts at once.
        if (state.watchedStamp != Object::deaths() || state.clocks[0].Due() || state.clocks[1].Due()) WakeDue();
        state.stepping = state.walkEnd > 0;
        for (state.cursor = 0; state.cursor < state.walkEnd; ++state.cursor) {
            Tween& tween = *state.walk[state.cursor];
            const double delta = added[tween.settings.unscaled ? 1 : 0];
            if (!StepSafely(tween, delta)) {
                // Its callbacks may have ended a resting tween's target.
                if (state.watchedStamp != Object::deaths()) WakeOrphans();
            } else if (state.resting) {
                if (const double rest = tween.RestLeft(); rest > kRestFrames * delta) Sleep(tween, rest);
            }
        }
        state.walking = false;
        state.stepping = false;
        if (state.slept) {
            state.slept = false;
            std::erase_if(state.walk, [](Tween* t) {
                if (!t->sleeping) return false;
                t->listed = false;
                return true;
            });
        }
    }
    // Most updates end no tween.
    RemoveFinished();
}

bool TweenManager::Queue(Tween& tween, double rest) {
    ManagerState& state = State();
    RestClock& clock = state.clocks[tween.settings.unscaled ? 1 : 0];
    // Wakes a little early rather than late: the clock's sum and the tween's
    // own differ by rounding, and waking early only costs one more look.
    const double margin =
        1e-9 * (std::abs(clock.now) + rest + tween.settings.delay + tween.Elapsed()) + 1e-12;
    const double due = clock.now + rest - margin;
    if (!std::isfinite(due)) return false;
    ++tween.sleepSerial;
    clock.Push({due, tween.slot, state.slots[tween.slot].generation, tween.sleepSerial});
    return true;
}

void TweenManager::Sleep(Tween& tween, double rest) {
    ManagerState& state = State();
    if (!Queue(tween, rest)) return;
    tween.sleeping = true;
    tween.logPos = state.log.size();
    ++state.sleeping;
    state.slept = true;
    if (tween.settings.hasTarget) {
        tween.watchIndex = state.watches.size();
        state.watches.push_back({tween.settings.target, &tween});
    }
}

void TweenManager::WakeOrphans() {
    ManagerState& state = State();
    state.watchedStamp = Object::deaths();
    // Waking takes the tween off the list, so walk it from the back.
    for (std::size_t i = state.watches.size(); i-- > 0;) {
        if (i < state.watches.size() && !state.watches[i].target) Wake(*state.watches[i].tween);
    }
}

void TweenManager::CatchUp(Tween& tween) {
    ManagerState& state = State();
    if (!tween.sleeping) return;
    std::size_t upto = state.log.size();
    // This frame's delta is still to come from its own update in the walk.
    if (state.walking && tween.order > state.Current() && upto > tween.logPos) --upto;
    if (upto > tween.logPos) {
        const std::size_t k = tween.settings.unscaled ? 1 : 0;
        const std::vector<ManagerState::DeltaLog::Run>& runs = state.log.column[k];
        // The first run that goes on past where the tween stands.
        auto run = std::upper_bound(runs.begin(), runs.end(), tween.logPos,
                                    [](std::size_t at, const ManagerState::DeltaLog::Run& r) { return at < r.end; });
        std::size_t at = tween.logPos;
        for (; at < upto && run != runs.end(); ++run) {
            const std::size_t to = std::min(run->end, upto);
            tween.AddTime(run->delta, to - at);
            at = to;
        }
        // The rest lies in the run still going on.
        if (at < upto) tween.AddTime(state.log.Current(k), upto - at);
    }
    tween.logPos = std::max(tween.logPos, upto);
}

void TweenManager::Wake(Tween& tween) {
    ManagerState& state = State();
    if (!tween.sleeping) return;
    CatchUp(tween);
    tween.sleeping = false;
    ++tween.sleepSerial;
    --state.sleeping;
    if (tween.settings.hasTarget) {
        // Swap-remove its watch.
        Watch& slot = state.watches[tween.watchIndex];
        slot = state.watches.back();
        slot.tween->watchIndex = tween.watchIndex;
        state.watches.pop_back();
    }
    if (tween.listed) return;
    // Asked before the insertion, which may move the tween at the walk's place.
    const std::uint64_t current = state.Current();
    const auto at = std::lower_bound(state.walk.begin(), state.walk.end(), tween.order,
                                     [](const Tween* t, std::uint64_t order) { return t->order < order; });
    state.walk.insert(at, &tween);
    tween.listed = true;
    if (!state.walking) return;
    // Before the walk's place it already had this frame's update; after it, it gets it.
    if (tween.order < current) ++state.cursor;
    ++state.walkEnd;
}

void TweenManager::WakeDue() {
    ManagerState& state = State();
    if (state.watchedStamp != Object::deaths()) WakeOrphans();
    for (RestClock& clock : state.clocks) {
        while (clock.Due()) {
            const WakeUp entry = clock.Pop();
            // An entry outlives a rest that ended early, and even its tween.
            const TweenSlot& slot = state.slots[entry.slot];
            Tween* tween = slot.tween;
            if (tween == nullptr || slot.generation != entry.generation || !tween->sleeping ||
                tween->sleepSerial != entry.serial)
                continue;
            Wake(*tween);
        }
    }
}

void TweenManager::TrimLog() {
    ManagerState& state = State();
    if (state.sleeping == 0) {
        state.log.clear();
        for (RestClock& clock : state.clocks) clock.Clear();
        return;
    }
    if (state.log.size() < kLogLimit) return;
    std::vector<Tween*> resting;
    for (Tween* tween : state.tweens) {
        if (tween == nullptr || !tween->sleeping) continue;
        CatchUp(*tween);
        resting.push_back(tween);
    }
    state.log.clear();
    for (RestClock& clock : state.clocks) clock.Clear();
    for (Tween* tween : resting) {
        tween->logPos = 0;
        const double rest = tween->RestLeft();
        // No finite wake-up: back into the walk.
        if (!Queue(*tween, rest > 0.0 ? rest : 0.0)) Wake(*tween);
    }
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
    for (Tween* tween : state.tweens) {
        if (tween == nullptr) continue;
        if (tween->sleeping) {
            tween->sleeping = false;
            --state.sleeping;
        }
        tween->Kill();
    }
    state.watches.clear();
    state.resting = true;
    state.log.clear();
    for (RestClock& clock : state.clocks) clock.Clear();
    state.defaultEase = Ease::OutQuad;
    RemoveFinished();
}

void TweenManager::SetResting(bool allowed) {
    ManagerState& state = State();
    state.resting = allowed;
    if (allowed) return;
    for (Tween* tween : state.tweens) {
        if (tween != nullptr) Wake(*tween);
    }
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
    tween->order = ++state.nextOrder;
    state.slots[slot].tween = tween.get();
    state.walk.push_back(tween.get());
    tween->place = static_cast<std::uint32_t>(state.tweens.size());
    state.tweens.push_back(tween.get());
    tween.release();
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
            Tween* at = state.tweens[i];
            if (at == nullptr) continue;
            Tween& tween = *at;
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
                       [&match](const Tween* t) { return t != nullptr && !t->finished() && match(*t); });
}

void TweenManager::EndTween(Tween& tween, bool complete) {
    const BusyScope busy;
    Wake(tween);
    if (complete) {
        try {
            tween.Complete();
        } catch (const std::exception& e) {
            Log::ErrorF("Tween", "a callback threw while completing: {}", e.what());
        }
    }
    tween.Kill();
}

void TweenManager::SweepEnded() {
    ManagerState& state = State();
    // Taken out of the list first: a tween ended while these are freed
    // waits for the next sweep. The two lists trade their room.
    static std::vector<Tween*> ended;
    ended.swap(Tween::Ended());
    // Freed in creation order, as a pass over all would free them; mostly
    // one or two ended since the last sweep.
    if (ended.size() > 1) {
        std::sort(ended.begin(), ended.end(), [](const Tween* a, const Tween* b) { return a->order < b->order; });
    }
    // The walk keeps creation order, so nothing before the oldest ended
    // tween needs a look. It only points at tweens: it lets go of them
    // before they are freed.
    const std::uint64_t oldest = ended.front()->order;
    const auto walkFrom = std::lower_bound(state.walk.begin(), state.walk.end(), oldest,
                                           [](const Tween* t, std::uint64_t order) { return t->order < order; });
    state.walk.erase(std::remove_if(walkFrom, state.walk.end(), [](const Tween* t) { return t->finished(); }),
                     state.walk.end());
    // Each hands back its slot and its place in the list, and is freed;
    // whatever a freed callback does meanwhile sweeps nothing.
    const Busy busy(state);
    for (Tween* tween : ended) {
        TweenSlot& slot = state.slots[tween->slot];
        slot.tween = nullptr;
        ++slot.generation;
        state.freeSlots.push_back(tween->slot);
        state.tweens[tween->place] = nullptr;
        CountTarget(*tween, nullptr);
        delete tween;
    }
    state.holes += ended.size();
    ended.clear();
    if (state.holes * 2 < state.tweens.size()) return;
    std::erase(state.tweens, nullptr);
    state.holes = 0;
    for (std::size_t i = 0; i < state.tweens.size(); ++i) state.tweens[i]->place = static_cast<std::uint32_t>(i);
}

void TweenManager::CountTarget(Tween& tween, const Object* target) {
    ManagerState& state = State();
    if (tween.countedTarget == target) return;
    if (tween.countedTarget != nullptr) {
        state.targeted.Drop(tween.countedTarget);
    }
    tween.countedTarget = target;
    if (target != nullptr) state.targeted.Add(target);
}

bool TweenManager::Targeted(const Object* target) {
    return target != nullptr && State().targeted.contains(target);
}

}  // namespace engine
