/*
 * Schedules local notifications and passes on those that arrive or that opened the app. DOInit has
 * to run first, because creating, cancelling and reading all stop at Ready until it has set
 * IsInit. Items go from CreateAll through CreateNoti to the service's Send, while arrivals come
 * back through OnReceived to OnNotificationReceived. With IsAutoCreate on, pausing or quitting
 * schedules the items and coming back cancels them.
 */
#include "services/NotifiManager.h"

#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/StaticReset.h"
#include "platform/sdk/Notifications.h"

#include <charconv>
#include <ctime>
#include <exception>

bool NotifiManager::IsInit = false;
std::optional<NotiItem> NotifiManager::lastNotiItem;
engine::Event<const std::string&> NotifiManager::OnNotificationReceived;

namespace {
constexpr const char* Tag = "NotifiManager";

const engine::StaticReset::Entry resetStatics{&NotifiManager::ResetStatics};

// "HH:mm dd:MM:yyyy" in local time, as the log shows it.
std::string FireTimeText(std::chrono::system_clock::time_point fireTime) {
    const std::time_t when = std::chrono::system_clock::to_time_t(fireTime);
    std::tm local{};
    localtime_r(&when, &local);
    // tm_mon counts from 0 and tm_year from 1900, so 2 and 130 are shown as 03 and 2030.
    return fmt::format("{:02}:{:02} {:02}:{:02}:{:04}", local.tm_hour, local.tm_min, local.tm_mday, local.tm_mon + 1,
                       local.tm_year + 1900);
}

sdk::NotificationChannel DefaultChannel() {
    sdk::NotificationChannel channel;
    // Must be the same id that CreateNoti puts on each notification, or they would name a channel
    // that was not registered.
    channel.id = std::string(NotifiManager::channelId);
    channel.name = "Default Channel";
    channel.description = "Generic notifications";
    channel.importance = 3;
    channel.canBypassDnd = false;
    channel.canShowBadge = true;
    channel.enableLights = true;
    channel.enableVibration = true;
    channel.vibrationPattern = {100, 200, 300, 400, 500};
    channel.lockScreenVisibility = "public";
    return channel;
}

// The list must not be empty, which CreateAll checks first. The index relies on Range leaving out
// its upper bound: three choices give 0 to 2.
const std::string& PickOne(const std::vector<std::string>& choices) {
    return choices[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(choices.size())))];
}
}  // namespace

void NotifiManager::ResetStatics() {
    // After a reset DOInit has to run again before anything can be scheduled.
    IsInit = false;
    lastNotiItem.reset();
    OnNotificationReceived.Clear();
    // Raising it never needs a check for listeners.
    OnNotificationReceived.AddForever([](const std::string&) {});
}

void NotifiManager::OnCreated() {
    // ResetStatics may have added the empty listener already, or others may be subscribed; then no
    // further one is needed.
    if (OnNotificationReceived.empty()) OnNotificationReceived.AddForever([](const std::string&) {});
    SetInstance(this);
}

engine::Routine NotifiManager::DOInit() {
    sdk::NotificationService& service = sdk::Notifications::Service();
    service.RegisterChannel(DefaultChannel());
    engine::Log::InfoF(Tag, "Channel {}: Default Channel, Generic notifications", channelId);
    service.SetReceivedHandler(&NotifiManager::OnReceived);
    // Set before Resume, because OnReceived drops whatever arrives while IsInit is false. The
    // channel and the handler come earlier for the same reason: Resume may deliver at once.
    IsInit = true;
    service.Resume();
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
    sdk::LocalNotification notification;
    notification.title = title;
    notification.text = text;
    notification.smallIcon = iconSmall.empty() ? std::string(DefaultIconSmall) : iconSmall;
    notification.largeIcon = iconLarge.empty() ? std::string(DefaultIconLarge) : iconLarge;
    notification.fireTime = fireTime;
    notification.data = data;
    notification.channelId = std::string(channelId);
    std::string error;
    std::optional<int> id;
    // Send can fail in two ways, by returning no id with a reason in error or by throwing. Both
    // leave id empty and the reason in error, so the check below handles them together.
    try {
        id = sdk::Notifications::Service().Send(notification, &error);
    } catch (const std::exception& e) {
        error = e.what();
    }
    // A notification that was not scheduled must not read as created.
    if (!id) {
        engine::Log::ErrorF(Tag, "Create Noti FAILED {} {}: {}", FireTimeText(fireTime), title, error);
        return;
    }
    engine::Log::Info(Tag, "Create Noti " + FireTimeText(fireTime) + " " + title);
}

void NotifiManager::CreateNoti(const NotiItem& item) {
    // The fire time is worked out at this call, so an item's delay counts from each scheduling and
    // not from when the item was made.
    CreateNoti(item.title, item.description, item.fireTime(), item.data, item.iconSmall, item.iconLarge);
}

void NotifiManager::CreateAll() {
    // Taken by reference: the drawn title and text overwrite the item's own, while the lists stay,
    // so the next call draws again.
    for (NotiItem& item : notiItems) {
        if (!item.titles.empty()) item.title = PickOne(item.titles);
        if (!item.descriptions.empty()) item.description = PickOne(item.descriptions);
        CreateNoti(item);
    }
}

void NotifiManager::CancelAll() {
    if (!Ready()) return;
    sdk::Notifications::Service().CancelAll();
}

void NotifiManager::Cancel(const std::string& id) {
    if (!Ready()) return;
    int number = 0;
    const char* end = id.data() + id.size();
    const auto [at, failed] = std::from_chars(id.data(), end, number);
    // The whole text must be a number that fits an int. "12" cancels 12, while "12a" stops early,
    // and an empty or too large one fails; these return without a warning.
    if (failed != std::errc() || at != end) return;
    sdk::Notifications::Service().Cancel(number);
}

std::optional<NotiItem> NotifiManager::GetLastNotification(bool cancelAll) {
    if (!Ready()) return std::nullopt;
    sdk::NotificationService& service = sdk::Notifications::Service();
    if (const std::optional<sdk::LocalNotification> opening = service.TakeOpening()) {
        // The number is stored as text, the form that Cancel reads back.
        lastNotiItem = NotiItem(std::to_string(opening->id), opening->title, opening->text, opening->data);
        service.RemoveDelivered(opening->id);
        engine::Log::Info(Tag, "GetLastNotification : " + std::to_string(opening->id) + "\n" +
                                   "\n .Title: " + opening->title + "\n .Body: " + opening->text +
                                   "\n .Data: " + opening->data);
    } else {
        engine::Log::Info(Tag, "GetLastNotification : ");
    }
    if (cancelAll) CancelAll();
    // Without a new opening notification this is the one stored earlier in the run, or empty if
    // there was none. Cancelling does not clear it.
    return lastNotiItem;
}

void NotifiManager::OnReceived(const sdk::LocalNotification& notification) {
    if (!Ready()) return;
    engine::Log::Info(Tag, "Notification received : " + std::to_string(notification.id) + "\n" +
                               "\n .Title: " + notification.title + "\n .Body: " + notification.text +
                               "\n .Channel: " + notification.channelId + "\n .Data: " + notification.data);
    OnNotificationReceived.Invoke(notification.data);
}

// Away from the game: its reminders are set; back: they are no longer needed,
// and what fired meanwhile is delivered first.
void NotifiManager::OnAppPause(bool paused) {
    if (paused) {
        if (IsAutoCreate) CreateAll();
        return;
    }
    // Tests IsInit directly, so coming back before DOInit skips the delivery without the warning
    // Ready would log.
    if (IsInit) sdk::Notifications::Service().Resume();
    if (IsAutoCreate) CancelAll();
}

// Closing the game leaves it like going to the background does.
void NotifiManager::OnAppQuit() {
    if (IsAutoCreate) CreateAll();
}
