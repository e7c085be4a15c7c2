#pragma once

namespace engine {
class GameObject;
}

// The interface's effects that stand in the scene: the ball's ring flashes
// on the menu music's beats, and each hit's word rises from its note.
class SceneEffects {
public:
    static void Place(engine::GameObject* player);
    // The words a hit shows, perfect or not.
    static constexpr const char* PerfectWord = "PERFECT";
    static constexpr const char* GoodWord = "GOOD";
};
