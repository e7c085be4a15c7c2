/*
 * Keeps channels and scheduled notifications in a JSON file and works out which have come due.
 * Each operation on the schedule loads the file afresh, lets Settle move due entries into the
 * in-memory due list, makes its change and writes the content back where needed. Resume hands the
 * due list to the received handler and records the newest entry as opening, which TakeOpening and
 * RemoveDelivered then clear. Both due and opening live only in memory and end with the process.
 * Nothing here locks, so calls must come one at a time.
 */
#include "platform/sdk/NotificationFile.h"

#include "platform/engine/Log.h"
#include "platform/engine/WallClock.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/FileSystem.h"
#include "platform/store/JsonBytes.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>
#include <utility>

namespace sdk {

namespace {
using nlohmann::json;
constexpr const char* Tag = "Notifications";

// Seconds since the epoch; a year 9999 bound keeps every conversion in range.
constexpr std::int64_t MaxEpochSeconds = 253402300799;

// Cuts off the fraction of a second, so a time 100.9 s after the epoch is stored as 100 and reads
// back slightly earlier than it was sent.
std::int64_t ToSeconds(NotificationTime time) {
    return std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
}

NotificationTime FromSeconds(std::int64_t seconds) { return NotificationTime(std::chrono::seconds(seconds)); }

// A missing key reads as an empty string, while a value of another type or over maxBytes gives
// nothing, so callers can tell absent from broken.
std::optional<std::string> Text(const json& object, const char* key, std::size_t maxBytes) {
    const auto found = object.find(key);
    if (found == object.end()) return std::string();
    if (!found->is_string() || found->get_ref<const std::string&>().size() > maxBytes) return std::nullopt;
    return found->get<std::string>();
}

// Unlike Text, a missing key counts as a failure here. The bounds are inclusive, and max must not
// be negative because it is cast to unsigned below.
std::optional<std::int64_t> Whole(const json& object, const char* key, std::int64_t min, std::int64_t max) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number_integer()) return std::nullopt;
    // Checked before the signed read: an unsigned value above the int64 range would otherwise wrap
    // to a negative number, and the bounds would be tested against the wrong value.
    if (found->is_number_unsigned() && found->get<std::uint64_t>() > static_cast<std::uint64_t>(max))
        return std::nullopt;
    const auto value = found->get<std::int64_t>();
    if (value < min || value > max) return std::nullopt;
    return value;
}

json ToJson(const LocalNotification& n) {
    return {{"id", n.id},
            {"title", n.title},
            {"text", n.text},
            {"smallIcon", n.smallIcon},
            {"largeIcon", n.largeIcon},
            {"data", n.data},
            {"channelId", n.channelId},
            {"fireTime", ToSeconds(n.fireTime)}};
}

std::optional<LocalNotification> ReadNotification(const json& item) {
    if (!item.is_object()) return std::nullopt;
    // The top int value is left out so that Load can compute id + 1 without overflow.
    const auto id = Whole(item, "id", 1, std::numeric_limits<int>::max() - 1);
    const auto fire = Whole(item, "fireTime", 0, MaxEpochSeconds);
    auto title = Text(item, "title", NotificationFile::MaxTextBytes);
    auto text = Text(item, "text", NotificationFile::MaxTextBytes);
    auto small = Text(item, "smallIcon", NotificationFile::MaxTextBytes);
    auto large = Text(item, "largeIcon", NotificationFile::MaxTextBytes);
    auto data = Text(item, "data", NotificationFile::MaxDataBytes);
    auto channel = Text(item, "channelId", NotificationFile::MaxTextBytes);
    // One bad field rejects the whole entry. Only id and fireTime have to be present; the texts
    // may be absent and are then empty.
    if (!id || !fire || !title || !text || !small || !large || !data || !channel) return std::nullopt;
    return LocalNotification{static_cast<int>(*id), std::move(*title), std::move(*text), std::move(*small),
                             std::move(*large),      std::move(*data),  std::move(*channel), FromSeconds(*fire)};
}

json ToJson(const NotificationChannel& c) {
    return {{"id", c.id},
            {"name", c.name},
            {"description", c.description},
            {"importance", c.importance},
            {"canBypassDnd", c.canBypassDnd},
            {"canShowBadge", c.canShowBadge},
            {"enableLights", c.enableLights},
            {"enableVibration", c.enableVibration},
            {"vibrationPattern", c.vibrationPattern},
            {"lockScreenVisibility", c.lockScreenVisibility}};
}

// Channels are only written back as they were registered; a broken one is dropped.
std::optional<NotificationChannel> ReadChannel(const json& item) {
    if (!item.is_object()) return std::nullopt;
    // The library throws when id is missing or a field has a type it cannot convert. Catching that
    // here costs one channel instead of the whole load. Absent optional fields take the same
    // defaults as the struct.
    try {
        NotificationChannel c;
        c.id = item.at("id").get<std::string>();
        c.name = item.value("name", std::string());
        c.description = item.value("description", std::string());
        c.importance = item.value("importance", 3);
        c.canBypassDnd = item.value("canBypassDnd", false);
        c.canShowBadge = item.value("canShowBadge", true);
        c.enableLights = item.value("enableLights", true);
        c.enableVibration = item.value("enableVibration", true);
        c.vibrationPattern = item.value("vibrationPattern", std::vector<int>{});
        c.lockScreenVisibility = item.value("lockScreenVisibility", std::string("public"));
        if (c.id.size() > NotificationFile::MaxTextBytes || c.vibrationPattern.size() > 64) return std::nullopt;
        return c;
    } catch (const json::exception&) {
        return std::nullopt;
    }
}

// Applies the limits that ReadNotification applies, since an entry beyond them would be written
// now and dropped by the next Load. The id is not looked at because Send assigns its own.
bool Fits(const LocalNotification& n) {
    const auto small = [](const std::string& text) { return text.size() <= NotificationFile::MaxTextBytes; };
    return small(n.title) && small(n.text) && small(n.smallIcon) && small(n.largeIcon) && small(n.channelId) &&
           n.data.size() <= NotificationFile::MaxDataBytes && ToSeconds(n.fireTime) >= 0 &&
           ToSeconds(n.fireTime) <= MaxEpochSeconds;
}

void SetError(std::string* error, std::string text) {
    if (error != nullptr) *error = std::move(text);
}
}  // namespace

NotificationFile::NotificationFile(std::string path) : filePath(std::move(path)) {}

NotificationFile::Content NotificationFile::Load() {
    Content content;
    // No file is the normal first run: empty content, no log line and nothing written.
    if (!engine::FileSystem::Exists(filePath)) return content;
    std::string error;
    const std::optional<std::string> bytes = engine::AtomicFile::Read(filePath, MaxFileBytes, &error);
    // A failed read becomes a discarded value, so that it and a failed parse take the same branch
    // below.
    const json root = bytes ? engine::JsonBytes::Parse(*bytes, MaxFileBytes, &error) : json(json::value_t::discarded);
    if (root.is_discarded() || !root.is_object()) {
        engine::Log::ErrorF(Tag, "{} is unreadable ({}); starting from an empty list", filePath,
                            root.is_discarded() ? error : "not a JSON object");
        // Replaces the broken file with an empty one, so that once this write succeeds the next
        // Load does not report the same error again.
        Store(content, nullptr);
        return content;
    }
    // A missing or out-of-range counter starts at 1 and is then raised past the ids found in the
    // schedule.
    content.nextId = static_cast<int>(
        Whole(root, "nextId", 1, std::numeric_limits<int>::max()).value_or(1));
    for (const json& item : root.value("channels", json::array())) {
        if (content.channels.size() >= MaxChannels) break;
        if (auto channel = ReadChannel(item)) content.channels.push_back(std::move(*channel));
    }
    std::size_t dropped = 0;
    for (const json& item : root.value("scheduled", json::array())) {
        // Entries past MaxScheduled are not parsed at all but still count as dropped, so the
        // warning below covers them too.
        auto notification = content.scheduled.size() < MaxScheduled ? ReadNotification(item) : std::nullopt;
        if (!notification) {
            ++dropped;
            continue;
        }
        // Keeps new ids clear of those already scheduled even if the stored counter is lost: with
        // ids 4 and 7 in the file it goes from 1 to 5 to 8.
        content.nextId = std::max(content.nextId, notification->id + 1);
        content.scheduled.push_back(std::move(*notification));
    }
    if (dropped > 0) engine::Log::WarningF(Tag, "{}: {} unreadable notifications left out", filePath, dropped);
    return content;
}

bool NotificationFile::Store(const Content& content, std::string* error) {
    json channels = json::array();
    for (const NotificationChannel& channel : content.channels) channels.push_back(ToJson(channel));
    json scheduled = json::array();
    for (const LocalNotification& notification : content.scheduled) scheduled.push_back(ToJson(notification));
    const json root{{"nextId", content.nextId}, {"channels", channels}, {"scheduled", scheduled}};
    std::string why;
    // With the replace handler, dump puts a replacement character where a text holds invalid
    // UTF-8. The default handler would throw, and one bad title would keep the whole schedule from
    // being saved.
    if (engine::AtomicFile::Write(filePath, root.dump(1, ' ', false, json::error_handler_t::replace), &why))
        return true;
    engine::Log::ErrorF(Tag, "cannot write {}: {}", filePath, why);
    SetError(error, why);
    return false;
}

// Works on the caller's content and on due, never on the file. The caller has to store the content
// after a true result, or the next Load finds the same entries and they become due a second time.
bool NotificationFile::Settle(Content& content) {
    const NotificationTime now = engine::WallClock::Now();
    // An entry whose time equals now is already due. The stable partition keeps both halves in
    // their order, so the remaining schedule needs no new sort.
    auto split = std::stable_partition(content.scheduled.begin(), content.scheduled.end(),
                                       [now](const LocalNotification& n) { return n.fireTime > now; });
    if (split == content.scheduled.end()) return false;
    due.insert(due.end(), std::make_move_iterator(split), std::make_move_iterator(content.scheduled.end()));
    content.scheduled.erase(split, content.scheduled.end());
    return true;
}

void NotificationFile::RegisterChannel(const NotificationChannel& channel) {
    Content content = Load();
    Settle(content);
    auto same = std::find_if(content.channels.begin(), content.channels.end(),
                             [&channel](const NotificationChannel& c) { return c.id == channel.id; });
    // A known id is replaced in place, even when the list is full. A new channel beyond
    // MaxChannels is not kept.
    if (same != content.channels.end()) *same = channel;
    else if (content.channels.size() < MaxChannels) content.channels.push_back(channel);
    // Written in every case, since Settle may have changed the schedule even if the channel did
    // not.
    Store(content, nullptr);
}

std::optional<int> NotificationFile::Send(const LocalNotification& notification, std::string* error) {
    if (!Fits(notification)) {
        SetError(error, "notification too large or its time out of range");
        return std::nullopt;
    }
    Content content = Load();
    // Settled before the limit is tested, so that notifications already due do not take up places
    // in the schedule.
    Settle(content);
    if (content.scheduled.size() >= MaxScheduled) {
        SetError(error, "already " + std::to_string(MaxScheduled) + " notifications scheduled");
        return std::nullopt;
    }
    // Starts the numbers over at 1 before the increment below could overflow. The top int value
    // itself is never given out, which matches the range ReadNotification accepts.
    if (content.nextId == std::numeric_limits<int>::max()) content.nextId = 1;
    LocalNotification stored = notification;
    stored.id = content.nextId++;
    content.scheduled.push_back(stored);
    // Load keeps the order of the file, so sorting here is what gives Scheduled its fire order.
    // Equal times stay in the order they were sent.
    std::stable_sort(content.scheduled.begin(), content.scheduled.end(),
                     [](const LocalNotification& a, const LocalNotification& b) { return a.fireTime < b.fireTime; });
    // After a failed write the new entry and the raised counter are lost with this local content,
    // so the caller must treat the notification as not scheduled.
    if (!Store(content, error)) return std::nullopt;
    return stored.id;
}

// A notification whose time has passed is moved to due by Settle before the search, so cancelling
// it here no longer stops its delivery.
void NotificationFile::Cancel(int id) {
    Content content = Load();
    const bool settled = Settle(content);
    const auto removed = std::erase_if(content.scheduled, [id](const LocalNotification& n) { return n.id == id; });
    if (settled || removed > 0) Store(content, nullptr);
}

void NotificationFile::CancelAll() {
    Content content = Load();
    // Entries already due are moved out before the clear and still reach the app on Resume.
    // Channels and nextId stay, so the numbers go on from where they were.
    Settle(content);
    content.scheduled.clear();
    Store(content, nullptr);
}

// The exchange empties opening as it returns it, so a second call gets nothing until a later
// Resume sets it again.
std::optional<LocalNotification> NotificationFile::TakeOpening() { return std::exchange(opening, std::nullopt); }

void NotificationFile::RemoveDelivered(int id) {
    if (opening && opening->id == id) opening.reset();
}

void NotificationFile::SetReceivedHandler(ReceivedHandler handler) { received = std::move(handler); }

void NotificationFile::Resume() {
    Content content = Load();
    if (Settle(content)) Store(content, nullptr);
    // Nothing fired meanwhile: the player came back on their own.
    opening.reset();
    if (due.empty()) return;
    // due may hold several batches, because other calls settle too, so it has to be sorted as a
    // whole. Times 10, 30 and 20 are delivered as 10, 20, 30, and 30 becomes opening.
    std::stable_sort(due.begin(), due.end(),
                     [](const LocalNotification& a, const LocalNotification& b) { return a.fireTime < b.fireTime; });
    // due is emptied before any handler runs, so a handler that calls Send or Cancel can add to it
    // without disturbing the loop below.
    std::vector<LocalNotification> delivered = std::exchange(due, {});
    opening = delivered.back();
    // Without a handler the batch is let go and only opening remains, so the handler has to be set
    // before Resume.
    if (!received) return;
    for (const LocalNotification& notification : delivered) received(notification);
}

std::vector<LocalNotification> NotificationFile::Scheduled() {
    Content content = Load();
    if (Settle(content)) Store(content, nullptr);
    return content.scheduled;
}

}  // namespace sdk
