#pragma once
#include "core/UnlockType.h"

#include <cstdint>
#include <string>

namespace Velora::Data {

// The saved part of any item of a catalogue. Every lookup, merge and save
// matches on `id`, exactly as written.
struct ItemSave {
    std::string name;
    std::string id;
    // A packaged picture under "tracks/" with this name.
    std::string idThumb;
    // Catalogues keep it equal to the list position after every reorder.
    std::int32_t index = 0;
    std::string description;
    UnlockType unlockType = UnlockType::Star;
    // How the item was actually unlocked.
    UnlockType unlockBy = UnlockType::Default;
    // In the unit of unlockType: coins, videos or stars.
    std::int32_t unlockPrice = 1;
    bool isUnlocked = false;
    bool isSelected = false;
    std::int32_t count = 0;
    std::int32_t countHit = 0;
    // Paid so far toward unlockPrice (for Ads: videos watched).
    std::int32_t unlockPay = 0;
};

}  // namespace Velora::Data
