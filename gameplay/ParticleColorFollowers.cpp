/*
 * Recolours particle systems and a camera when EnvironmentController::OnColorChanged sends an
 * index and a fade time. Handlers look up their own list, end the fade they started earlier, then
 * either write the colour at once, for a time of zero or less, or start a tween. The particle
 * fades share Run and are ended by an id built from the instance id, while the camera's tween is
 * ended through its target. Tween callbacks reach their objects through handles, so a step that
 * finds its object gone writes nothing.
 */
#include "gameplay/ParticleColorFollowers.h"

#include "gameplay/EnvironmentController.h"
#include "platform/engine/GameObject.h"
#include "platform/tween/TweenManager.h"

#include <glm/common.hpp>

namespace {

// Wraps the index round the list in both directions and gives null for an empty list, which would
// otherwise mean a modulo by zero. The second modulo is needed because % keeps the sign in C++:
// with four entries, -1 gives -1, then 3, and 5 gives 1.
template <class T>
const T* Wrapped(const std::vector<T>& list, int index) {
    if (list.empty()) return nullptr;
    const int n = static_cast<int>(list.size());
    return &list[static_cast<std::size_t>(((index % n) + n) % n)];
}

// A value from 0 to 1 over `seconds`, handed to `step`.
void Run(const std::string& id, float seconds, std::function<void(float)> step) {
    float value = 0.0f;
    // The getter answers 0 whenever it is asked, so progress reaches the caller through `step`
    // alone. The id is what lets a later colour change kill this run.
    engine::TweenManager::To([value]() mutable { return value; }, std::move(step), 1.0f, seconds)
        .SetEase(engine::Ease::Linear)
        .SetId(id)
        .SetDrawnOnly();
}

glm::vec4 KeepAlpha(const glm::vec4& color, float alpha) { return {glm::vec3(color), alpha}; }

}  // namespace

// Listens from creation on and applies no colour here, so the system keeps its own start colour
// until the first change arrives.
void ParticleStartColorChange::OnCreated() {
    if (!particleSystem.Get()) particleSystem = gameObject().GetComponent<engine::ParticleSystem>();
    fadeId = "StartColor" + std::to_string(InstanceId());
    listening = EnvironmentController::OnColorChanged.Add([this](int index, float fade) { OnColorChanged(index, fade); });
}

// Uses the index as it comes: an index beyond the list changes nothing.
void ParticleStartColorChange::OnColorChanged(int index, float fadeDuration) {
    engine::ParticleSystem* system = particleSystem.Get();
    if (system == nullptr || index < 0 || index >= static_cast<int>(startColors.size())) return;
    // Killed before the branch, so that an older fade can't overwrite a colour set at once.
    engine::TweenManager::Kill(fadeId);
    const glm::vec4 target = startColors[static_cast<std::size_t>(index)];
    if (fadeDuration <= 0.0f) {
        system->startColor = target;
        return;
    }
    // The start is captured once, so t is the share of the whole way: at 0.5 the colour is midway
    // between `from` and `target`.
    const glm::vec4 from = system->startColor;
    const engine::Handle<engine::ParticleSystem> handle(system);
    Run(fadeId, fadeDuration, [handle, from, target](float t) {
        if (engine::ParticleSystem* s = handle.Get()) s->startColor = glm::mix(from, target, t);
    });
}

// Subscribes anew at each enabling and takes on the current colour with no fade, since changes
// sent while it was disabled never reached it.
void ParticleColorOverLifetimeChangeComponent::OnEnabled() {
    if (!particleSystem.Get()) particleSystem = gameObject().GetComponent<engine::ParticleSystem>();
    fadeId = "LifetimeColor" + std::to_string(InstanceId());
    listening = EnvironmentController::OnColorChanged.Add([this](int index, float fade) { OnColorChanged(index, fade); });
    OnColorChanged(EnvironmentController::colorIndex(), 0.0f);
}

void ParticleColorOverLifetimeChangeComponent::OnDisabled() { listening.Reset(); }

// Replaces the colour keys of both gradients with two, at 0 and 1, and switches colour over
// lifetime on. The alphas in the set are dropped by the conversion to vec3.
void ParticleColorOverLifetimeChangeComponent::Apply(const ColorSet& set) {
    engine::ParticleSystem* system = particleSystem.Get();
    if (system == nullptr) return;
    // The alpha keys stay as they are; only the colours move.
    const auto rebuild = [](engine::Gradient& gradient, const glm::vec4& start, const glm::vec4& end) {
        const std::vector<engine::GradientAlphaKey> alphas = gradient.alphaKeys;
        gradient.colorKeys = {{glm::vec3(start), 0.0f}, {glm::vec3(end), 1.0f}};
        if (!alphas.empty()) gradient.alphaKeys = alphas;
    };
    rebuild(system->colorMin, set.gradientMinColorStart, set.gradientMinColorEnd);
    rebuild(system->colorMax, set.gradientMaxColorStart, set.gradientMaxColorEnd);
    system->colorOverLifetime = true;
}

// Fades by rebuilding both gradients at each step. An index past the end wraps round here, unlike
// in ParticleStartColorChange.
void ParticleColorOverLifetimeChangeComponent::OnColorChanged(int index, float fadeDuration) {
    engine::ParticleSystem* system = particleSystem.Get();
    const ColorSet* target = Wrapped(colors, index);
    if (system == nullptr || target == nullptr) return;
    engine::TweenManager::Kill(fadeId);
    if (fadeDuration <= 0.0f) {
        Apply(*target);
        return;
    }
    // Only the outer keys of a gradient serve as the start of a fade, so any keys between them are
    // lost at the first step. A gradient without colour keys starts from white.
    const auto first = [](const engine::Gradient& g) { return g.colorKeys.empty() ? glm::vec4(1.0f) : KeepAlpha(glm::vec4(g.colorKeys.front().color, 1.0f), 1.0f); };
    const auto last = [](const engine::Gradient& g) { return g.colorKeys.empty() ? glm::vec4(1.0f) : KeepAlpha(glm::vec4(g.colorKeys.back().color, 1.0f), 1.0f); };
    // Shared, because the steps change these colours and the next step must find them as the last
    // one left them, even if the callback is copied.
    auto running = std::make_shared<ColorSet>(ColorSet{first(system->colorMin), last(system->colorMin),
                                                       first(system->colorMax), last(system->colorMax)});
    const ColorSet goal = *target;
    const engine::Handle<ParticleColorOverLifetimeChangeComponent> self(this);
    // As t is applied to what is left, the fade runs ahead of a straight one: going from 0 to 1, a
    // step at t 0.5 gives 0.5 and one at 0.6 gives 0.8. The last step, at t 1, lands on the goal.
    Run(fadeId, fadeDuration, [self, running, goal](float t) {
        // Each step moves the running colours the fraction t of the way.
        running->gradientMinColorStart = glm::mix(running->gradientMinColorStart, goal.gradientMinColorStart, t);
        running->gradientMinColorEnd = glm::mix(running->gradientMinColorEnd, goal.gradientMinColorEnd, t);
        running->gradientMaxColorStart = glm::mix(running->gradientMaxColorStart, goal.gradientMaxColorStart, t);
        running->gradientMaxColorEnd = glm::mix(running->gradientMaxColorEnd, goal.gradientMaxColorEnd, t);
        if (auto* me = self.Get()) me->Apply(*running);
    });
}

void CameraColorChangeComponent::OnEnabled() {
    if (!_camera.Get()) _camera = gameObject().GetComponent<engine::Camera>();
    listening = EnvironmentController::OnColorChanged.Add([this](int index, float fade) { OnColorChanged(index, fade); });
    OnColorChanged(EnvironmentController::colorIndex(), 0.0f);
}

void CameraColorChangeComponent::OnDisabled() { listening.Reset(); }

void CameraColorChangeComponent::OnColorChanged(int index, float fadeDuration) {
    engine::Camera* camera = _camera.Get();
    const glm::vec4* target = Wrapped(colors, index);
    if (camera == nullptr || target == nullptr) return;
    // Matches the SetTarget below; the camera itself stands in for the id used by the particle
    // fades.
    engine::TweenManager::Kill(camera);
    if (fadeDuration <= 0.0f) {
        camera->backgroundColor = *target;
        return;
    }
    const engine::Handle<engine::Camera> handle(camera);
    // Reads the camera's present colour, so a fade that cuts another short goes on from the colour
    // reached.
    engine::TweenManager::To([handle] { return handle.Get() ? handle->backgroundColor : glm::vec4(0.0f); },
                             [handle](glm::vec4 c) {
                                 if (handle.Get()) handle->backgroundColor = c;
                             },
                             *target, fadeDuration)
        .SetTarget(camera)
        .SetDrawnOnly();
}
