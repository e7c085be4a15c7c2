/*
 * Formats errors and placements as one line of labelled text; names and descriptions go in as they
 * are, without escaping.
 */
#include "platform/sdk/AdNetworkTypes.h"

#include <fmt/format.h>

namespace sdk {

std::string AdNetworkError::ToString() const { return fmt::format("code: {}, description: {}", code, description); }

std::string AdPlacementInfo::ToString() const {
    return fmt::format("placement name: {}, reward name: {}, reward amount: {}", name, rewardName, rewardAmount);
}

}  // namespace sdk
