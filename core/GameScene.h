#pragma once
#include "ui/ScreenBuild.h"

#include <span>

// Builds the start scene: the game's managers in their creation order.
class GameScene {
public:
    static void Build();
    // The interface screens in drawing order: each is drawn over the ones before it.
    static std::span<const ScreenBuild> Screens();

private:
    // The road's effect pools, the beat detector, the own-song analysis and
    // the service stand-ins, once the managers, the music and the road exist
    // (the wallet sits on the result screen's coin counter).
    static void PlaceSoundWalletAndServices();
};
