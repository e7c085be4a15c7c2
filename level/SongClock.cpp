/*
 * Steps the clock by one frame and pulls it towards the heard position, but not below its old
 * value.
 */
#include "level/SongClock.h"

#include <algorithm>
#include <cmath>

double SongClock::Next(double clock, double frameTime, double heard) {
    const double frame = std::max(0.0, frameTime);
    const double advanced = clock + frame;
    const double drift = heard - advanced;
    if (!std::isfinite(drift)) return advanced;
    if (std::abs(drift) <= settle || std::abs(drift) >= hitch) return std::max(clock, heard);
    // With frame 0.016 and drift 0.05, the share 0.0128 is capped at 0.008.
    const double step = std::min(frame * maxPace, std::abs(drift) * std::min(1.0, frame * rate));
    return std::max(clock, advanced + std::copysign(step, drift));
}
