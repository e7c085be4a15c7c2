#pragma once
// A notification service that does what a test tells it: sends that fail,
// an opening notification, deliveries that arrive on a worker thread and
// reach the app through the main-thread dispatcher.
#include "platform/sdk/Notifications.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sdk {

class NotificationScript final : public NotificationService {
public:
    NotificationScript();

    // The next this many sends fail with this reason.
    int failSends = 0;
    std::string failReason = "scripted failure";
    std::vector<NotificationChannel> channels;
    std::vector<LocalNotification> scheduled;
    std::optional<LocalNotification> opening;
    std::vector<int> removedFromTray;
    int resumes = 0;

    // Arrives on a worker thread, as a device's service reports it.
    void DeliverFromWorker(LocalNotification notification);

    void RegisterChannel(const NotificationChannel& channel) override { channels.push_back(channel); }
    std::optional<int> Send(const LocalNotification& notification, std::string* error) override;
    void Cancel(int id) override;
    void CancelAll() override { scheduled.clear(); }
    std::optional<LocalNotification> TakeOpening() override;
    void RemoveDelivered(int id) override { removedFromTray.push_back(id); }
    void SetReceivedHandler(ReceivedHandler handler) override;
    void Resume() override { ++resumes; }
    std::vector<LocalNotification> Scheduled() override { return scheduled; }

private:
    // Shared with deliveries still on their way, so that they never outlive it.
    std::shared_ptr<ReceivedHandler> received;
    int nextId = 1;
};

}  // namespace sdk
