/*
 * Evaluates a curve by a linear search for the span holding t, which needs keys sorted by time.
 */
#include "level/TuningCurve.h"

float TuningCurve::Evaluate(float t) const {
    if (keys_.empty()) return 0.0f;
    if (t <= keys_.front().time) return keys_.front().value;
    if (t >= keys_.back().time) return keys_.back().value;
    std::size_t i = 1;
    while (i < keys_.size() && keys_[i].time < t) ++i;
    return engine::HermiteBetween(keys_[i - 1], keys_[i], t);
}
