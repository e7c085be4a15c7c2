#pragma once
// What the ad network hands its listeners: errors, placements and the ad it
// has on screen.
#include <string>

namespace sdk {

struct AdNetworkError {
    int code = 0;
    std::string description;
    // "code: <code>, description: <description>"
    std::string ToString() const;
};

// The placement an ad was shown for and what it rewards.
struct AdPlacementInfo {
    std::string name;
    std::string rewardName = "Reward";
    int rewardAmount = 1;
    std::string ToString() const;
};

enum class AdKind { Rewarded, Interstitial };

// The ad on screen, for whatever draws it.
struct LocalAdView {
    AdKind kind = AdKind::Rewarded;
    std::string placement;
    // Counts down to the end of the ad; 0 once it has played.
    float secondsLeft = 0.0f;
    bool rewardEarned = false;
};

// The steps of the consent view the network can show (the game never asks for it).
enum class ConsentStep { Loaded, LoadFailed, Shown, ShowFailed, Accepted };

}  // namespace sdk
