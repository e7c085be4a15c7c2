#include "platform/sdk/AttributionSdk.h"

#include "platform/engine/StaticReset.h"

namespace sdk {
namespace {

std::string userId;
std::string appId;
bool started = false;
const engine::StaticReset::Entry resetAttribution{&AttributionSdk::Reset};

}  // namespace

const std::string& AttributionSdk::UserId() { return userId; }
const std::string& AttributionSdk::AppId() { return appId; }
bool AttributionSdk::IsStarted() { return started; }

void AttributionSdk::Reset() {
    userId.clear();
    appId.clear();
    started = false;
}

}  // namespace sdk
