#pragma once

class PoolManager;

// What the road's kinds do by their states, beside how they look (RoadLook):
// tiles grow or sweep in as they are shown, light up as the ball comes within
// reach and glow after a perfect landing; diamonds spring up and hammers
// swing down just as the ball arrives; rings sway between two lanes;
// stars sparkle within reach; a jump mark is lit again for its next use; a
// hammer's figure follows its note. Set on the templates, carried by copies.
class RoadCompanions {
public:
    static constexpr const char* ReachName = "Reach";
    static constexpr const char* PerfectName = "PerfectGlow";
    static constexpr const char* SparkleName = "Sparkle";

    static void Add(PoolManager& pools);
};
