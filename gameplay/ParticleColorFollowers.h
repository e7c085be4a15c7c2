#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Subscription.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"

#include <glm/vec4.hpp>

#include <string>
#include <vector>

// The two ends of the lower and the upper gradient of a particle colour.
struct ColorSet {
    glm::vec4 gradientMinColorStart{1.0f};
    glm::vec4 gradientMinColorEnd{1.0f};
    glm::vec4 gradientMaxColorStart{1.0f};
    glm::vec4 gradientMaxColorEnd{1.0f};
};

// Road-colour followers of particle systems and the camera: each fades to
// the entry of the reached segment's colour index in its own list.
class ParticleStartColorChange : public engine::Component {
public:
    engine::Handle<engine::ParticleSystem> particleSystem;
    std::vector<glm::vec4> startColors;
    void OnColorChanged(int index, float fadeDuration);

protected:
    void OnCreated() override;

private:
    engine::Subscription listening;
    std::string fadeId;
};

class ParticleColorOverLifetimeChangeComponent : public engine::Component {
public:
    engine::Handle<engine::ParticleSystem> particleSystem;
    std::vector<ColorSet> colors;
    void OnColorChanged(int index, float fadeDuration);

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    void Apply(const ColorSet& set);
    engine::Subscription listening;
    std::string fadeId;
};

class CameraColorChangeComponent : public engine::Component {
public:
    engine::Handle<engine::Camera> _camera;
    std::vector<glm::vec4> colors;
    void OnColorChanged(int index, float fadeDuration);

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    engine::Subscription listening;
};
