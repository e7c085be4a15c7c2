#pragma once

#include "platform/engine/AnimationCurve.h"

#include <vector>

// A tuning curve: keys with tangents, cubic between keys, held flat beyond
// the first and last key. An empty curve answers 0.
class TuningCurve {
public:
    using Key = engine::Keyframe;

    TuningCurve() = default;
    explicit TuningCurve(std::vector<Key> keys) : keys_(std::move(keys)) {}
    static TuningCurve Constant(float value) { return TuningCurve({Key{0.0f, value, 0.0f, 0.0f}}); }

    float Evaluate(float t) const;
    const std::vector<Key>& keys() const { return keys_; }
    bool empty() const { return keys_.empty(); }

private:
    std::vector<Key> keys_;
};
