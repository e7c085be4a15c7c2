#pragma once

// Builds the start scene: the game's managers in their creation order.
class GameScene {
public:
    static void Build();
};
