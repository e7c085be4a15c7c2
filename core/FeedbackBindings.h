#pragma once

namespace engine {
class GameObject;
}

// Where the scene binds gameplay moments and game states to the effects and
// sounds they trigger: the one feedback bus with its listeners, the stars'
// handlers and the primed sound a run starts with.
class FeedbackBindings {
public:
    // The sounds that end a run.
    static constexpr const char* CompleteSound = "sfx_score_complete";
    static constexpr const char* GameOverSound = "sfx_score_stop";
    // The road effect a run starts with.
    static constexpr const char* StartSound = "fx_whoosh";

    // Places the bus and its bound listeners on a new object and answers it.
    static engine::GameObject* Place();
};
