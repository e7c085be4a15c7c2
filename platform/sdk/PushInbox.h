#pragma once
// The stand-in push messaging: a message is a JSON file dropped into
// "push_inbox/" under the data folder. Deliver() reads each (size and
// fields capped), hands it to the registered handler and removes it; the
// game calls it at start and when it comes back from the background.
//   {"from": "...", "link": "...", "data": {"key": "text"},
//    "notification": {"title": "...", "body": "...", "channel_id": "..."}}
#include "platform/sdk/AppServicesSdk.h"

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace sdk {

struct PushNotification {
    std::string title;
    std::string body;
    std::string channelId;
};

struct PushMessage {
    std::map<std::string, std::string> data;
    std::optional<PushNotification> notification;
    std::string from;
    std::string link;
};

class PushInbox {
public:
    using TokenHandler = std::function<void(const std::string&)>;
    using MessageHandler = std::function<void(const PushMessage&)>;

    // The token (made once per install) reaches onToken on a later frame.
    static void Register(TokenHandler onToken, MessageHandler onMessage);
    static bool registered();
    // A local inbox needs no permission: the task completes on a later frame.
    static void RequestPermission(TaskCallback done);
    // Hands every message waiting in the inbox to the handler, oldest name
    // first, and removes its file (a file that does not read is removed
    // too, with an error). The number handed over.
    static std::size_t Deliver();

    static std::optional<PushMessage> Parse(std::string_view bytes, std::string* error = nullptr);
    static std::string InboxPath();
    static void Reset();

    static constexpr const char* InboxFolder = "push_inbox";
    static constexpr const char* TokenFileName = "push_token";
    static constexpr std::size_t MaxFileBytes = 16 * 1024;
    static constexpr std::size_t MaxTextBytes = 4096;
    static constexpr std::size_t MaxDataEntries = 64;
    static constexpr std::size_t MaxMessagesPerDelivery = 32;
};

}  // namespace sdk
