#pragma once
#include "core/GameState.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

class UIAnimation;

// The how-to-play hint over the loading screen, for the first plays of a
// new player only.
class UITutorialHelper : public engine::Component {
public:
    engine::Handle<UIAnimation> anim;

    // Plays at most this many, no 3-star stage, the hint time set, developer mode off.
    static bool ShouldShow();

    void Visit(engine::FieldVisitor& v) override;

protected:
    void OnCreated() override;

private:
    void OnStateChanged(GameState current);
};
