#pragma once
// One running tween: eases a value (up to four floats) from wherever its
// getter stands when the tween starts towards an end value, or, as a delayed
// call, only waits. Owned by TweenManager; callers hold a TweenHandle.
#include "platform/engine/Handle.h"
#include "platform/engine/Object.h"
#include "platform/tween/Ease.h"

#include <glm/vec4.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

enum class LoopType { Restart, Yoyo, Incremental };

struct TweenSettings {
    Ease ease = Ease::OutQuad;
    EaseFunction customEase;  // wins over ease when set
    float delay = 0.0f;
    int loops = 1;  // -1: endless
    LoopType loopType = LoopType::Restart;
    bool unscaled = false;
    bool from = false;
    std::optional<int> intId;
    std::optional<std::string> stringId;
    bool hasTarget = false;
    Handle<const Object> target;
    std::function<void()> onStart;
    std::function<void()> onUpdate;
    std::function<void()> onStepComplete;
    std::function<void()> onComplete;
};

// What a value tween drives, as four floats: read once when the tween
// starts, written on each update. One object beside the tween rather than a
// wrapping function for each way, which every update called through twice.
class TweenValue {
public:
    virtual ~TweenValue() = default;
    virtual bool CanRead() const = 0;
    virtual glm::vec4 Read() = 0;
    virtual bool CanWrite() const = 0;
    virtual void Write(const glm::vec4& value) = 0;
};

// Gives a class its own store of freed blocks: tweens and their values come
// and go by the thousand, and a block handed back is the next one handed out.
// The store is never torn down, so a tween freed during exit still finds it.
// Under the address checker every block goes straight back, so that a use
// after free is still caught (clang names the checker by feature, g++ by
// macro).
#if defined(__SANITIZE_ADDRESS__)
#define GAME_TWEEN_BLOCKS_KEPT 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GAME_TWEEN_BLOCKS_KEPT 0
#endif
#endif
#ifndef GAME_TWEEN_BLOCKS_KEPT
#define GAME_TWEEN_BLOCKS_KEPT 1
#endif
template <class T>
class Recycled {
public:
    static void* operator new(std::size_t size) {
#if GAME_TWEEN_BLOCKS_KEPT
        std::vector<void*>& kept = Kept();
        if (size == sizeof(T) && !kept.empty()) {
            void* block = kept.back();
            kept.pop_back();
            return block;
        }
#endif
        return ::operator new(size);
    }
    static void operator delete(void* block, [[maybe_unused]] std::size_t size) noexcept {
#if GAME_TWEEN_BLOCKS_KEPT
        if (size == sizeof(T)) {
            try {
                Kept().push_back(block);
                return;
            } catch (...) {
                // No room to keep it: it goes back instead.
            }
        }
#endif
        ::operator delete(block);
    }

private:
    static std::vector<void*>& Kept() {
        static auto* kept = new std::vector<void*>();
        return *kept;
    }
};

class Tween : public Recycled<Tween> {
public:
    Tween(std::unique_ptr<TweenValue> value, const glm::vec4& endValue, float duration);
    // A delayed call: waits `seconds`, then runs action.
    Tween(float seconds, std::function<void()> action);

    // Advances the tween's own clock by delta (scaled or unscaled, as the
    // tween asks) and applies the value.
    void Advance(float delta) {
        // Also turns a NaN delta into no time at all.
        Step(std::max(0.0f, delta));
    }
    // One update: adds the delta (floored at 0 and widened, worked out once
    // a frame for all) and does what is due. True when the update only added
    // time and ran no callback, so that the tween may rest. Inline as far as
    // the quick way: nearly every tween left in the walk moves by it.
    bool Step(double added) {
        if (halted_) return true;
        // A handle goes null only as some object dies: while none has since
        // the target was last seen standing, it still stands.
        if (settings.hasTarget && targetSeenAt_ != Object::deaths()) return StepLooking(added);
        elapsed_ += added;
        // Below 0 exactly while the time is short of the delay. Never -0: the
        // time is a sum of deltas of at least +0, from +0.
        const double past = elapsed_ - settings.delay;
        if (past < 0.0) return true;
        // Most updates move a tween that writes within its first loop, where
        // no loop ends and no step completes and Quiet would answer no at once
        // (quick_ says so): the value and the update callback are all, worked
        // out as ProgressNow, ValueAt and Apply would. The target was found
        // alive above, and nothing has run since that could have ended it.
        if (quick_) {
            const double ratio = past / duration_;
            // From +0 on, past and duration being so: a clamp would keep it.
            if (ratio < 1.0) {
                value_->Write(startValue_ + change_ * QuickEased(static_cast<float>(ratio)));
                if (!finished_ && settings.onUpdate) RunUpdate();
                return false;
            }
        } else if (later_) {
            // Likewise inside a later loop, while it is still the one the
            // last update was in (later_ says the loop count allows one).
            const double ratio = past / duration_;
            const auto laps = static_cast<double>(completedSteps_);
            if (ratio >= laps && ratio < laps + 1.0) {
                const double fraction = (past - laps * duration_) / duration_;
                value_->Write(ValueAt({completedSteps_, static_cast<float>(std::clamp(fraction, 0.0, 1.0)), false}));
                if (!finished_ && settings.onUpdate) RunUpdate();
                return false;
            }
        }
        return StepOn(past);
    }
    // Jumps to the end value and runs the completion callbacks; an endless
    // tween ends with its current loop.
    void Complete();
    // Ends without touching the value or running callbacks.
    void Kill() { End(); }

    void Pause() {
        paused_ = true;
        halted_ = true;
    }
    void Play() {
        paused_ = false;
        halted_ = finished_;
    }

    bool finished() const { return finished_; }
    bool paused() const { return paused_; }
    bool started() const { return started_; }
    // Time spent tweening after the delay, loops included.
    float Elapsed() const;

    bool MatchesId(int id) const { return settings.intId == id; }
    bool MatchesId(const std::string& id) const { return settings.stringId == id; }
    // Inline: killing by target asks it of every tween.
    bool MatchesTarget(const Object* target) const {
        return target != nullptr && settings.hasTarget && settings.target.Get() == target;
    }
    // Its value only shows in a drawn frame and none will ever be drawn: it
    // writes the value only where a loop ends, and rests in between as a
    // tween without a value would. Time and callbacks run as before.
    void HideWrites() {
        writesHidden_ = true;
        quietBelow_ = -1.0;
        LookAgain();
    }
    // The target was set anew: the next update looks at it again.
    void TargetChanged() { targetSeenAt_ = kNeverSeen; }
    // Settings were changed from outside: what Quiet vouched for may no longer hold.
    void SettingsChanged() {
        quietBelow_ = -1.0;
        LookAgain();
    }
    // How much longer, in the tween's own time, its updates will only add
    // time: it waits out its delay or stays quiet. 0 when an update may do
    // more.
    double RestLeft() const {
        if (halted_) return 0.0;
        if (elapsed_ < settings.delay) return settings.delay - elapsed_;
        const double past = elapsed_ - settings.delay;
        if (started_ && past < quietBelow_) return quietBelow_ - past;
        return 0.0;
    }
    // What the updates of a resting tween do, given later: the same sums in
    // the same order, so its time reads as if it had been updated each
    // frame. The delta comes floored at 0 and widened, as Step adds it.
    void AddTime(double delta, std::size_t times) {
        elapsed_ = times == 1 ? elapsed_ + delta : AddRepeated(elapsed_, delta, times);
    }
    // sum with delta added to it `times` times, one add after another, to
    // the last bit; long rests add the same frame delta thousands of times.
    static double AddRepeated(double sum, double delta, std::size_t times);

    // Every tween that ended since the manager last swept, in the order they
    // ended: the sweep visits these alone rather than every tween.
    static std::vector<Tween*>& Ended() { return ended_; }

    TweenSettings settings;
    // Manager bookkeeping: where the handle table points at this tween.
    std::uint32_t slot = 0;
    // Its place in the manager's list of all tweens.
    std::uint32_t place = 0;
    // Creation order, which is update order.
    std::uint64_t order = 0;
    // Resting out of the per-frame walk, and whether it is still listed in it.
    bool sleeping = false;
    bool listed = true;
    // Tells a wake-up entry of an earlier rest from the current one.
    std::uint32_t sleepSerial = 0;
    // The first frame delta of the manager's log not yet added to its time.
    std::size_t logPos = 0;
    // Where the manager watches its target while it rests.
    std::size_t watchIndex = 0;
    // The target address the manager counts this tween under; null for none.
    const Object* countedTarget = nullptr;

private:
    // Beyond this many loops an endless tween's loop count stops growing;
    // keeps the float-to-integer conversion defined however long it runs.
    static constexpr double kMaxLoopIndex = 1e15;

    struct Progress {
        std::int64_t loop = 0;
        float fraction = 0.0f;
        bool done = false;
    };

    // The rest of Step past its quick ways, out of line: from the look at a
    // target that may have died, and from the time past the delay on.
    bool StepLooking(double added);
    bool StepOn(double past);
    // Whether an update past the delay may take a quick way, worked out
    // again whenever what it hangs on changes: started, writing, not hidden,
    // of some length; for the first loop's way eased by a named curve rather
    // than a function of its own, for a later loop's way one the loop count
    // allows. Such a tween is never quiet, so nothing else needs a look.
    void LookAgain() {
        const bool moving = started_ && writes_ && !writesHidden_ && duration_ > 0.0f;
        quick_ = moving && completedSteps_ == 0 && !settings.customEase;
        later_ = moving && completedSteps_ > 0 && completedSteps_ < kMaxLoopIndex &&
                 (settings.loops < 0 || completedSteps_ < settings.loops);
    }
    // Both run for every tween every frame: kept inline.
    bool TargetLost() const { return settings.hasTarget && !settings.target; }
    // True while this update could neither set a value nor run a callback:
    // without a value or an update callback only the end of a loop shows.
    // Remembers how far it stays quiet, until the settings or the loop count change.
    bool Quiet() {
        // An update callback may read the value: it keeps the writes.
        if ((writes_ && !writesHidden_) || settings.onUpdate || duration_ <= 0.0f) return false;
        if (settings.loops >= 0 && completedSteps_ + 1 > settings.loops) return false;
        // The margin keeps rounding from hiding a loop's end; near it the
        // full reckoning decides.
        const double nextEnd = static_cast<double>(completedSteps_ + 1) * duration_;
        const double below = nextEnd * (1.0 - 1e-9);
        if (elapsed_ - settings.delay >= below) return false;
        quietBelow_ = below;
        return true;
    }
    bool Start();
    Progress ProgressNow() const;
    int FiniteLoops() const;
    // Inline: the later loops' quick way and Apply each take one an update.
    [[gnu::always_inline]] glm::vec4 ValueAt(const Progress& p) const {
        const bool backwards = settings.loopType == LoopType::Yoyo && p.loop % 2 == 1;
        const float eased = EasedFraction(backwards ? 1.0f - p.fraction : p.fraction);
        const float laps = settings.loopType == LoopType::Incremental ? static_cast<float>(p.loop) : 0.0f;
        return startValue_ + change_ * (laps + eased);
    }
    float EasedFraction(float fraction) const {
        if (settings.customEase) return settings.customEase(fraction);
        // The default curve, worked out here as Evaluate does it: most tweens
        // ease by it, and the call through the table cost as much as the curve.
        if (settings.ease == Ease::OutQuad) {
            if (!(fraction > 0.0f)) return 0.0f;
            if (fraction >= 1.0f) return 1.0f;
            const float rest = 1.0f - fraction;
            return 1.0f - rest * rest;
        }
        return Evaluate(settings.ease, fraction);
    }
    // EasedFraction plus 0 for the quick way, whose fraction lies within 0..1
    // and whose curve is a named one: the default curve needs neither pinned
    // end there (its formula lands on both) and never gives -0.
    float QuickEased(float fraction) const {
        if (settings.ease == Ease::OutQuad) {
            const float rest = 1.0f - fraction;
            return 1.0f - rest * rest;
        }
        return 0.0f + Evaluate(settings.ease, fraction);
    }
    // The update callback, run as every other callback is.
    void RunUpdate();
    void Apply(const Progress& p, bool targetMayBeLost);
    void Finish();
    void End() {
        if (!finished_) ended_.push_back(this);
        finished_ = true;
        halted_ = true;
    }

    std::unique_ptr<TweenValue> value_;
    // What value_ answers, asked once: quiet updates ask for writes every frame.
    bool reads_ = false;
    bool writes_ = false;
    bool writesHidden_ = false;
    std::function<void()> action_;
    glm::vec4 endValue_{0.0f};
    glm::vec4 startValue_{0.0f};
    glm::vec4 change_{0.0f};
    float duration_ = 0.0f;
    // Double so that many small frame deltas still add up to the duration.
    double elapsed_ = 0.0;
    std::int64_t completedSteps_ = 0;
    // While elapsed_ - delay stays below this the tween is quiet; negative
    // (never below, time being at least 0) until Quiet finds out.
    double quietBelow_ = -1.0;
    bool started_ = false;
    bool quick_ = false;
    bool later_ = false;
    bool paused_ = false;
    bool finished_ = false;
    // Finished or paused, in one flag: the walk asks it of every tween first.
    bool halted_ = false;
    // Object::deaths() when the target was last seen standing.
    static constexpr std::uint64_t kNeverSeen = ~std::uint64_t{0};
    std::uint64_t targetSeenAt_ = kNeverSeen;
    static inline std::vector<Tween*> ended_;
};

}  // namespace engine
