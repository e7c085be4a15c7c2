#include "platform/tween/Tween.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace engine {

namespace {

// A callback may replace itself through its handle while it runs; the running
// one stays alive until it returns.
void Run(std::function<void()>& callback) {
    std::function<void()> running = std::move(callback);
    running();
    if (!callback) {
        callback = std::move(running);
    }
}

// Inline: most tweens have no callback of a kind, and each update asks.
inline void Invoke(std::function<void()>& callback) {
    if (callback) {
        Run(callback);
    }
}

}  // namespace

Tween::Tween(std::unique_ptr<TweenValue> value, const glm::vec4& endValue, float duration)
    : value_(std::move(value)), reads_(value_ != nullptr && value_->CanRead()),
      writes_(value_ != nullptr && value_->CanWrite()), endValue_(endValue), duration_(std::max(0.0f, duration)) {}

Tween::Tween(float seconds, std::function<void()> action)
    : action_(std::move(action)), duration_(std::max(0.0f, seconds)) {}

void Tween::RunUpdate() {
    Run(settings.onUpdate);
}

bool Tween::StepLooking(double added) {
    if (!settings.target) {
        End();
        return true;
    }
    targetSeenAt_ = Object::deaths();
    elapsed_ += added;
    const double past = elapsed_ - settings.delay;
    if (past < 0.0) return true;
    return StepOn(past);
}

bool Tween::StepOn(double past) {
    if (!started_) {
        if (!Start() || Quiet()) return false;
        // A first update within the first loop, its target still standing
        // after the start callback, writes as the quick way does: what the
        // progress record and Apply would work out to there.
        if (quick_ && !TargetLost()) {
            const double ratio = past / duration_;
            if (ratio < 1.0) {
                value_->Write(startValue_ + change_ * QuickEased(static_cast<float>(ratio)));
                if (!finished_) Invoke(settings.onUpdate);
                return false;
            }
        }
        Apply(ProgressNow(), true);
        return false;
    }
    // Still short of the point the last full reckoning vouched for.
    if (past < quietBelow_ || Quiet()) return true;
    // As in Step: the target is alive, and the first loop goes the short way.
    if (duration_ > 0.0f && completedSteps_ == 0) {
        const double ratio = past / duration_;
        if (ratio < 1.0) {
            if (writes_) {
                const float fraction = static_cast<float>(std::clamp(ratio, 0.0, 1.0));
                value_->Write(startValue_ + change_ * (0.0f + EasedFraction(fraction)));
            }
            if (!finished_) Invoke(settings.onUpdate);
            return false;
        }
    } else if (duration_ > 0.0f && completedSteps_ < kMaxLoopIndex &&
               (settings.loops < 0 || completedSteps_ < settings.loops)) {
        // Likewise inside a later loop, still the one the last update was in.
        const double t = past;
        const double ratio = t / duration_;
        const auto laps = static_cast<double>(completedSteps_);
        if (ratio >= laps && ratio < laps + 1.0) {
            if (writes_) {
                const double fraction = (t - laps * duration_) / duration_;
                value_->Write(ValueAt({completedSteps_, static_cast<float>(std::clamp(fraction, 0.0, 1.0)), false}));
            }
            if (!finished_) Invoke(settings.onUpdate);
            return false;
        }
    }
    Apply(ProgressNow(), false);
    return false;
}

namespace {

// The place of the lowest bit set in a finite x > 0: x is a whole number
// times 2 to this.
int LowestBit(double x) {
    const auto bits = std::bit_cast<std::uint64_t>(x);
    const auto biased = static_cast<int>(bits >> 52);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    const std::uint64_t whole = biased > 0 ? fraction | (std::uint64_t{1} << 52) : fraction;
    return (biased > 0 ? biased : 1) - 1075 + std::countr_zero(whole);
}

// The place of the highest bit of a finite x > 0.
int HighestBit(double x) {
    const auto bits = std::bit_cast<std::uint64_t>(x);
    const auto biased = static_cast<int>(bits >> 52);
    if (biased > 0) return biased - 1023;
    return 63 - std::countl_zero(bits) - 1074;
}

}  // namespace

double Tween::AddRepeated(double sum, double delta, std::size_t times) {
    // When sum and delta are whole numbers of some power of two and the
    // total stays below 2^53 of them, every sum on the way is a double
    // itself, so each add is exact and so is the total worked out at once.
    // Frame deltas are floats, and a tween's time is a sum of them from 0:
    // this holds for hours of frames.
    if (times > 1 && delta > 0.0 && std::isfinite(delta) && sum >= 0.0 && std::isfinite(sum) &&
        !std::signbit(sum)) {
        const int unit = sum > 0.0 ? std::min(LowestBit(sum), LowestBit(delta)) : LowestBit(delta);
        // Rounding only ever raises a sum that is too large: checked after
        // rounding, it is too large before.
        const double added = static_cast<double>(times) * delta;
        const double total = sum + added;
        if (std::isfinite(total) && HighestBit(added) < unit + 53 && HighestBit(total) < unit + 53) return total;
    }
    // Otherwise one add after another, sixteen at a time with no count
    // between them.
    for (; times >= 16; times -= 16)
        for (int k = 0; k < 16; ++k) sum += delta;
    for (; times > 0; --times) sum += delta;
    return sum;
}

void Tween::Complete() {
    if (finished_) {
        return;
    }
    if (TargetLost()) {
        End();
        return;
    }
    if (!started_ && !Start()) {
        return;
    }
    Progress p = ProgressNow();
    if (!p.done) {
        p = {settings.loops < 0 ? p.loop : settings.loops - 1, 1.0f, true};
    }
    Apply(p, true);
}

float Tween::Elapsed() const {
    return static_cast<float>(std::max(0.0, elapsed_ - settings.delay));
}

bool Tween::Start() {
    started_ = true;
    LookAgain();
    if (reads_) {
        const glm::vec4 current = value_->Read();
        startValue_ = settings.from ? endValue_ : current;
        change_ = (settings.from ? current : endValue_) - startValue_;
    }
    if (!finished_) {
        Invoke(settings.onStart);
    }
    return !finished_;
}

Tween::Progress Tween::ProgressNow() const {
    if (duration_ <= 0.0f) {
        return {FiniteLoops() - 1, 1.0f, true};
    }
    const double t = std::max(0.0, elapsed_ - settings.delay);
    const double ratio = t / duration_;
    // Mostly within the first loop, where the floor is 0 anyway.
    const double laps = ratio < 1.0 ? 0.0 : std::min(std::floor(ratio), kMaxLoopIndex);
    const auto loop = static_cast<std::int64_t>(laps);
    if (settings.loops >= 0 && loop >= settings.loops) {
        return {settings.loops - 1, 1.0f, true};
    }
    const double fraction = (t - laps * duration_) / duration_;
    return {loop, static_cast<float>(std::clamp(fraction, 0.0, 1.0)), false};
}

int Tween::FiniteLoops() const {
    // An endless tween of no length would loop forever within one update.
    return settings.loops > 0 ? settings.loops : 1;
}

void Tween::Apply(const Progress& p, bool targetMayBeLost) {
    if (writes_) {
        // A callback earlier in this update may have destroyed the target.
        if (targetMayBeLost && TargetLost()) {
            End();
            return;
        }
        value_->Write(ValueAt(p));
    }
    if (!finished_) {
        Invoke(settings.onUpdate);
    }
    const std::int64_t reached = p.done ? p.loop + 1 : p.loop;
    while (!finished_ && completedSteps_ < reached) {
        ++completedSteps_;
        quietBelow_ = -1.0;
        LookAgain();
        Invoke(settings.onStepComplete);
    }
    if (p.done && !finished_) {
        Finish();
    }
}

void Tween::Finish() {
    End();
    Invoke(action_);
    Invoke(settings.onComplete);
}

}  // namespace engine
