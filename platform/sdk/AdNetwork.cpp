#include "platform/sdk/AdNetwork.h"

#include "platform/engine/StaticReset.h"

namespace sdk {
namespace {

std::string advertiserId;
const engine::StaticReset::Entry resetAdNetwork{&AdNetwork::Reset};

}  // namespace

const std::string& AdNetwork::AdvertiserId() { return advertiserId; }

void AdNetwork::Reset() { advertiserId.clear(); }

}  // namespace sdk
