#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"

#include <chrono>
#include <string>
#include <vector>

// One scheduled local notification.
struct ScheduledNotification {
    int id = 0;
    std::string title;
    std::string text;
    std::chrono::system_clock::time_point fireTime;
    // Empty: no data.
    std::string data;
    std::string iconSmall;
    std::string iconLarge;
};

// Local notifications on one channel. This machine has no notification
// service, so scheduled notifications are kept in a list (and logged).
class NotifiManager : public engine::Component {
public:
    static constexpr std::string_view channelId = "default";
    static constexpr std::string_view DefaultIconSmall = "icon_small";
    static constexpr std::string_view DefaultIconLarge = "icon_large";

    // False until DOInit ran.
    static bool IsInit;

    // Registers the channel and marks the service ready; ends one frame later.
    static engine::Routine DOInit();
    // Before DOInit only warns "NotifiManager NOT init". Empty icons take the defaults.
    static void CreateNoti(const std::string& title, const std::string& text,
                           std::chrono::system_clock::time_point fireTime, const std::string& data = "",
                           const std::string& iconSmall = "", const std::string& iconLarge = "");
    static void CancelAll();

    static const std::vector<ScheduledNotification>& scheduled() { return notifications; }

    static void ResetStatics();

    static constexpr std::size_t MaxScheduled = 64;

private:
    // Warns and answers false before DOInit.
    static bool Ready();

    static std::vector<ScheduledNotification> notifications;
    static int nextId;
};
