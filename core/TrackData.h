#pragma once
#include "core/LevelMode.h"
#include "core/UnlockType.h"

#include <cstdint>
#include <string>

class SaveSerializer;

namespace Velora::Data {

// One difficulty mode of a stage with its files. An empty address means the
// packaged resource.
struct TrackData {
    // The mode's name ("Easy", "Hard" ...).
    std::string name;
    UnlockType unlockType = UnlockType::Star;
    UnlockType unlockBy = UnlockType::Default;
    std::int32_t unlockPrice = 0;
    std::int32_t unlockPay = 0;
    bool isUnlocked = false;
    std::int32_t star = 0;
    std::int32_t totalPlay = 0;
    std::string urlMp3;
    std::string urlMid;
    std::string urlLevel;

    explicit TrackData(LevelMode mode = LevelMode::Easy) : name(ToString(mode)), _levelMode(mode) {}

    LevelMode levelMode() const { return _levelMode; }
    void SetLevelMode(LevelMode value) { _levelMode = value; }

private:
    friend class ::SaveSerializer;

    LevelMode _levelMode;
};

}  // namespace Velora::Data
