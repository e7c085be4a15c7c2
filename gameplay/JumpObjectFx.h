#pragma once
#include "gameplay/NoteFxComponent.h"
#include "platform/render/SpriteRenderer.h"

#include <vector>

// A sprite of a jump mark with its lit and its spent colour.
struct ChangeColorObject {
    engine::Handle<engine::SpriteRenderer> spriteObject;
    glm::vec4 activeColor{1.0f};
    glm::vec4 deactiveColor{0.4f, 0.4f, 0.4f, 1.0f};

    // Flashes white on the way from lit to spent.
    void Deactivate(float duration) const;
};

// A jump mark: lit while it stands, flashing to its spent colours and
// bobbing down when the ball takes it.
class JumpObjectFx : public NoteFxComponent {
public:
    std::unique_ptr<engine::Component> Clone() const override {
        auto copy = std::make_unique<JumpObjectFx>(*this);
        copy->DieParticle = nullptr;
        copy->render = nullptr;
        copy->changeColors.clear();
        return copy;
    }
    static constexpr const char* MarkName = "Mark";
    // A child of the mark's own object: it lives as long as the component.
    engine::Transform* render = nullptr;
    float deepBource = 0.4f;
    float bourceDuration = 0.1f;
    std::vector<ChangeColorObject> changeColors;

    void OnStateChanged(ObjectState state) override;

protected:
    void OnCreated() override;
};
