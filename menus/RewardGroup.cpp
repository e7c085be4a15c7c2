#include "menus/RewardGroup.h"

#include "platform/engine/Log.h"
#include "platform/store/Preferences.h"

RewardStatus RewardGroup::status() const {
    const int stored = engine::Preferences::GetInt(name, static_cast<int>(RewardStatus::NotTime));
    if (stored < static_cast<int>(RewardStatus::NotTime) || stored > static_cast<int>(RewardStatus::IsClaimed)) {
        engine::Log::WarningF("Daily", "Day '{}' holds an unknown status {}: read as not yet due", name, stored);
        return RewardStatus::NotTime;
    }
    return static_cast<RewardStatus>(stored);
}

void RewardGroup::SetStatus(RewardStatus value) const {
    engine::Preferences::SetInt(name, static_cast<int>(value));
    if (!engine::Preferences::Save()) engine::Log::ErrorF("Daily", "Day '{}': the preferences could not be saved", name);
}
