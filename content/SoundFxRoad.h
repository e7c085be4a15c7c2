#pragma once

class PoolManager;
class SoundFxManager;

// The road objects that sound: each note template that makes a noise gets a
// pool player for its effect, so that every copy the road streams in plays it
// the moment it is taken.
class SoundFxRoad {
public:
    // Latency point of the road's pre-rolled effects, in seconds.
    static constexpr float Latency = 0.05f;
    // Overlapping plays of one effect: diamond rows are taken in quick runs.
    static constexpr int Voices = 6;

    // Builds the effect pools from the packaged effects under the registry.
    static void BuildPools(SoundFxManager& registry);
    // Puts the players on the note templates of the pools.
    static void Attach(PoolManager& pools);
};
