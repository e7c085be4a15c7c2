#pragma once
// Local notifications of the device: a channel, notifications scheduled for
// a wall-clock time, and the ones delivered back to the app. The game talks
// to whichever service is installed; by default the file stand-in under the
// data folder. Main thread only; a service that hears of a delivery on
// another thread hands it over through the main-thread dispatcher.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sdk {

using NotificationTime = std::chrono::system_clock::time_point;

struct NotificationChannel {
    std::string id;
    std::string name;
    std::string description;
    int importance = 3;
    bool canBypassDnd = false;
    bool canShowBadge = true;
    bool enableLights = true;
    bool enableVibration = true;
    std::vector<int> vibrationPattern;
    std::string lockScreenVisibility = "public";
};

struct LocalNotification {
    // Given by the service when it schedules the notification.
    int id = 0;
    std::string title;
    std::string text;
    std::string smallIcon;
    std::string largeIcon;
    // Empty: none.
    std::string data;
    std::string channelId;
    NotificationTime fireTime;
};

class NotificationService {
public:
    using ReceivedHandler = std::function<void(const LocalNotification&)>;

    virtual ~NotificationService() = default;

    virtual void RegisterChannel(const NotificationChannel& channel) = 0;
    // The notification's number; nothing (with the reason in error) when it
    // could not be scheduled.
    virtual std::optional<int> Send(const LocalNotification& notification, std::string* error) = 0;
    virtual void Cancel(int id) = 0;
    virtual void CancelAll() = 0;
    // The notification whose tap opened the app, once; nothing when none did.
    virtual std::optional<LocalNotification> TakeOpening() = 0;
    // Takes a delivered notification off the tray.
    virtual void RemoveDelivered(int id) = 0;
    // Called on the main thread with each notification delivered to the app.
    virtual void SetReceivedHandler(ReceivedHandler handler) = 0;
    // The app started or came back to the front.
    virtual void Resume() = 0;
    // What is still to fire, in fire order.
    virtual std::vector<LocalNotification> Scheduled() = 0;
};

class Notifications {
public:
    // The installed service; the file stand-in in the data folder unless one was set.
    static NotificationService& Service();
    // nullptr puts the file stand-in back (made on the next use).
    static void SetService(std::unique_ptr<NotificationService> service);
    static void Reset();

    static constexpr const char* FileName = "notifications.json";

private:
    static std::unique_ptr<NotificationService>& Slot();
};

}  // namespace sdk
