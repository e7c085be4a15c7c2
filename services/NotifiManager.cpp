#include "services/NotifiManager.h"

#include "platform/engine/Log.h"
#include "platform/engine/StaticReset.h"

#include <ctime>

bool NotifiManager::IsInit = false;
std::vector<ScheduledNotification> NotifiManager::notifications;
int NotifiManager::nextId = 1;

namespace {
const engine::StaticReset::Entry resetStatics{&NotifiManager::ResetStatics};

// "HH:mm dd:MM:yyyy" in local time, as the log shows it.
std::string FireTimeText(std::chrono::system_clock::time_point fireTime) {
    const std::time_t when = std::chrono::system_clock::to_time_t(fireTime);
    std::tm local{};
    localtime_r(&when, &local);
    return fmt::format("{:02}:{:02} {:02}:{:02}:{:04}", local.tm_hour, local.tm_min, local.tm_mday, local.tm_mon + 1,
                       local.tm_year + 1900);
}
}  // namespace

void NotifiManager::ResetStatics() {
    IsInit = false;
    notifications.clear();
    nextId = 1;
}

engine::Routine NotifiManager::DOInit() {
    engine::Log::InfoF("NotifiManager", "Channel {}: Default Channel, Generic notifications", channelId);
    IsInit = true;
    co_await engine::NextFrame();
}

bool NotifiManager::Ready() {
    if (!IsInit) engine::Log::Warning("", "NotifiManager NOT init");
    return IsInit;
}

void NotifiManager::CreateNoti(const std::string& title, const std::string& text,
                               std::chrono::system_clock::time_point fireTime, const std::string& data,
                               const std::string& iconSmall, const std::string& iconLarge) {
    if (!Ready()) return;
    // A runaway scheduler must not grow the list without end.
    if (notifications.size() >= MaxScheduled) notifications.erase(notifications.begin());
    notifications.push_back({nextId++, title, text, fireTime, data,
                             iconSmall.empty() ? std::string(DefaultIconSmall) : iconSmall,
                             iconLarge.empty() ? std::string(DefaultIconLarge) : iconLarge});
    engine::Log::Info("NotifiManager", "Create Noti " + FireTimeText(fireTime) + " " + title);
}

void NotifiManager::CancelAll() {
    if (!Ready()) return;
    notifications.clear();
}
