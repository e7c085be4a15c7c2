#pragma once
#include "core/MidiType.h"
#include "core/TrackData.h"
#include "core/UnlockType.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velora::Data {

// A stage as a published list shows it; its tracks are the stage's own.
struct StageCloud {
    std::int32_t index = 1;
    std::string name;
    std::string id;
    std::string description;
    bool publish = true;
    std::int32_t unlockPrice = 1;
    MidiType midiType = MidiType::Default;
    UnlockType unlockType = UnlockType::Default;
    std::vector<std::shared_ptr<TrackData>> trackDatas;
};

}  // namespace Velora::Data
