#pragma once
#include "gameplay/NoteActionByState.h"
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
class JumpObjectFx : public engine::Cloneable<JumpObjectFx, NoteFxComponent> {
public:
    static constexpr const char* MarkName = "Mark";
    // The mark that bobs, a child of the note.
    engine::Handle<engine::GameObject> mark;
    float deepBource = 0.4f;
    float bourceDuration = 0.1f;
    std::vector<ChangeColorObject> changeColors;
    // Its note's action that lights the mark again (its set-up for the next
    // use, once the last one left it spent).
    engine::Handle<NoteActionByState> lightOn;

    // Lights a sprite of the mark: its colour now while it stands, a dim one once spent.
    void Light(engine::SpriteRenderer& sprite);

    void Visit(engine::FieldVisitor& v) override {
        NoteFxComponent::Visit(v);
        v("mark", mark);
        for (ChangeColorObject& change : changeColors) v("changeColors.spriteObject", change.spriteObject);
        v("lightOn", lightOn, engine::FieldVisitor::Need::Optional);
    }

    void OnStateChanged(ObjectState state) override;

protected:
    void OnCreated() override;
};
