#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

class LevelMap;
class PoolManager;
class SoundFxManager;

namespace engine {
class GameObject;
}

// The road objects that sound: each note template that makes a noise gets a
// pool player for its effect, so that every copy the road streams in plays it
// the moment it is taken.
class SoundFxRoad {
public:
    // Latency point of the road's pre-rolled effects, in seconds.
    static constexpr float Latency = 0.05f;
    // Overlapping plays of one effect before a level asks for more.
    static constexpr int Voices = 6;
    // Beyond its clip, what a voice spends before it can play again: the
    // latency point, the frames it takes to reach it, the output's delay.
    static constexpr double ArmSlack = 0.15;

    // The fanfare of the end note, which launches the bonus road.
    static constexpr const char* EndSound = "fx_bonus";

    // Builds the effect pools from the packaged effects under the registry.
    static void BuildPools(SoundFxManager& registry);
    // Puts the players on the note templates of the pools.
    static void Attach(PoolManager& pools);
    // Gives the end flat's note a pre-rolled fanfare of its own, armed each
    // time the road sets the note up.
    static void AttachEnd(engine::GameObject& endFlat, SoundFxManager& registry);
    // The most plays of each effect that the level can ask for at once: the
    // notes of that effect taken within one voice's busy time. busyTime
    // answers that time for an effect's name.
    static std::map<std::string, int> VoicesFor(const LevelMap& map,
                                                const std::function<double(const std::string&)>& busyTime);
    // Grows every road effect pool to what the level asks for, so that no
    // taken note goes unheard. Reads the bonus road's speed from the
    // working map.
    static void SizePools(SoundFxManager& registry, const LevelMap& map);

private:
    // Song seconds at which each effect may be asked for, in order.
    static std::map<std::string, std::vector<double>> PlayTimes(const LevelMap& map);
    static int MostWithin(const std::vector<double>& times, double window);
};
