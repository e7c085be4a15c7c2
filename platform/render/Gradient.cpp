/*
 * Evaluates colour and alpha separately with one template that walks a key list in order and
 * blends the two keys around the requested time. Nothing here sorts the keys, so each list must
 * already be in ascending time. Times outside the keys take the nearest end key.
 */
#include "platform/render/Gradient.h"

#include <glm/common.hpp>

#include <algorithm>

namespace engine {
inline namespace render {

namespace {
template <class Key, class Value, class Read>
Value Sample(const std::vector<Key>& keys, float time, Value fallback, Read read) {
    if (keys.empty()) return fallback;
    if (time <= keys.front().time) return read(keys.front());
    for (std::size_t i = 1; i < keys.size(); ++i) {
        if (time > keys[i].time) continue;
        const float span = keys[i].time - keys[i - 1].time;
        // Here time lies after key i - 1 and no later than key i: keys at 0.2 and 0.6 read at 0.3
        // give t = 0.25.
        const float t = span > 0.0f ? (time - keys[i - 1].time) / span : 1.0f;
        return glm::mix(read(keys[i - 1]), read(keys[i]), t);
    }
    return read(keys.back());
}
}  // namespace

Gradient::Gradient(const glm::vec4& from, const glm::vec4& to)
    : colorKeys{{glm::vec3(from), 0.0f}, {glm::vec3(to), 1.0f}}, alphaKeys{{from.a, 0.0f}, {to.a, 1.0f}} {}

glm::vec4 Gradient::Evaluate(float time) const {
    const glm::vec3 rgb = Sample(colorKeys, time, glm::vec3(1.0f), [](const GradientColorKey& k) { return k.color; });
    const float alpha = Sample(alphaKeys, time, 1.0f, [](const GradientAlphaKey& k) { return k.alpha; });
    return {rgb, alpha};
}

glm::vec4 Gradient::KeyColor(std::size_t index) const {
    if (index >= colorKeys.size()) return glm::vec4(0.0f);
    const GradientColorKey& key = colorKeys[index];
    const float alpha = index < alphaKeys.size()
                            ? alphaKeys[index].alpha
                            : Sample(alphaKeys, key.time, 1.0f, [](const GradientAlphaKey& k) { return k.alpha; });
    return {key.color, alpha};
}

}  // namespace render
}  // namespace engine
