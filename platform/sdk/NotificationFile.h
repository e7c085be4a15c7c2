#pragma once
// The notification service of this machine: what is scheduled is kept in one
// JSON file, replaced whole on every change. Time is the settable wall clock.
// A notification whose time has passed was shown while the game was away:
// when the game starts or comes back, every such one is delivered (in fire
// order) and the newest of them is the one the player tapped to come back,
// since it sits on top of the tray.
#include "platform/sdk/Notifications.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace sdk {

class NotificationFile final : public NotificationService {
public:
    explicit NotificationFile(std::string path);

    void RegisterChannel(const NotificationChannel& channel) override;
    std::optional<int> Send(const LocalNotification& notification, std::string* error) override;
    void Cancel(int id) override;
    void CancelAll() override;
    std::optional<LocalNotification> TakeOpening() override;
    void RemoveDelivered(int id) override;
    void SetReceivedHandler(ReceivedHandler handler) override;
    void Resume() override;
    std::vector<LocalNotification> Scheduled() override;

    const std::string& path() const { return filePath; }

    static constexpr std::size_t MaxFileBytes = 1u << 20;
    static constexpr std::size_t MaxScheduled = 64;
    static constexpr std::size_t MaxChannels = 8;
    static constexpr std::size_t MaxTextBytes = 1024;
    static constexpr std::size_t MaxDataBytes = 8 * 1024;

private:
    struct Content {
        int nextId = 1;
        std::vector<NotificationChannel> channels;
        std::vector<LocalNotification> scheduled;
    };

    // The file as it is now; a broken or oversized one is logged and read as empty.
    Content Load();
    bool Store(const Content& content, std::string* error);
    // Moves the notifications due by now out of the schedule; true when any was.
    bool Settle(Content& content);

    std::string filePath;
    ReceivedHandler received;
    // Due, not yet handed to the app.
    std::vector<LocalNotification> due;
    std::optional<LocalNotification> opening;
};

}  // namespace sdk
