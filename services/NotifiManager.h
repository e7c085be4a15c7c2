#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Routine.h"
#include "platform/engine/StaticInstance.h"
#include "services/NotiItem.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sdk {
struct LocalNotification;
}

// Local notifications on one channel: reminders scheduled while the player
// is away, and the notification that brought them back.
class NotifiManager : public engine::Component, public engine::StaticInstance<NotifiManager> {
public:
    static constexpr std::string_view channelId = "default";
    static constexpr std::string_view DefaultIconSmall = "icon_small";
    static constexpr std::string_view DefaultIconLarge = "icon_large";

    // False until DOInit ran.
    static bool IsInit;
    // The component schedules notiItems itself when the app goes away and
    // cancels them when it comes back.
    bool IsAutoCreate = false;
    std::vector<NotiItem> notiItems;
    // The last notification that opened the app, this run.
    static std::optional<NotiItem> lastNotiItem;
    // Raised with the data of each notification the app receives.
    static engine::Event<const std::string&> OnNotificationReceived;

    // Registers the channel and the received handler and marks the service
    // ready; what fired while the game was closed is delivered. Ends one frame later.
    static engine::Routine DOInit();
    // Before DOInit only warns "NotifiManager NOT init". Empty icons take the defaults.
    static void CreateNoti(const std::string& title, const std::string& text,
                           std::chrono::system_clock::time_point fireTime, const std::string& data = "",
                           const std::string& iconSmall = "", const std::string& iconLarge = "");
    static void CreateNoti(const NotiItem& item);
    // Every item of notiItems, with a title and a text drawn from their lists.
    void CreateAll();
    static void CancelAll();
    // By the notification's number; any other text cancels nothing.
    static void Cancel(const std::string& id);
    // The notification whose tap opened the app, else the last one read this run.
    static std::optional<NotiItem> GetLastNotification(bool cancelAll);
    std::optional<NotiItem> GetLast() { return GetLastNotification(true); }

    static void ResetStatics();

protected:
    void OnCreated() override;
    void OnAppPause(bool paused) override;
    void OnAppQuit() override;

private:
    // Warns and answers false before DOInit.
    static bool Ready();
    static void OnReceived(const sdk::LocalNotification& notification);
};
