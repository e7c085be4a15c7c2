/*
 * Builds notification items and works out when they fire, either as a delay from now or as a
 * calendar time, with the delay taking precedence.
 */
#include "services/NotiItem.h"

#include "platform/engine/WallClock.h"

#include <nlohmann/json.hpp>

#include <ctime>
#include <utility>

namespace {
using Clock = std::chrono::system_clock;

// Today's local midnight moved by the calendar offset; mktime carries days
// over months and keeps the hour right across a clock change.
Clock::time_point CalendarTime(Clock::time_point now, int addDay, int addHour, int addMinute) {
    const std::time_t nowSeconds = Clock::to_time_t(now);
    std::tm local{};
    localtime_r(&nowSeconds, &local);
    // May run past the month's end: day 30 of April plus 2 gives 32, which mktime turns into 2
    // May.
    local.tm_mday += addDay;
    local.tm_hour = addHour;
    local.tm_min = addMinute;
    local.tm_sec = 0;
    // Lets mktime decide whether summer time applies on the target day instead of keeping today's
    // flag.
    local.tm_isdst = -1;
    return Clock::from_time_t(std::mktime(&local));
}
}  // namespace

NotiItem::NotiItem(std::string id, std::string title, std::string description, std::string data)
    : id(std::move(id)), title(std::move(title)), description(std::move(description)), data(std::move(data)) {}

NotiItem::NotiItem(std::string id, std::string title, std::string description, const nlohmann::json& data)
    : NotiItem(std::move(id), std::move(title), std::move(description),
               data.is_string() ? data.get<std::string>()
                                : data.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)) {}

Clock::time_point NotiItem::fireTime() const {
    const Clock::time_point now = engine::WallClock::Now();
    if (fireInMinute > 0 || fireInSecond > 0) {
        const auto at = now + std::chrono::seconds(fireInSecond) + std::chrono::minutes(fireInMinute);
        // Only a negative part leads here: 1 minute and -90 seconds is 30 seconds ago, so it fires
        // a day later.
        return at < now ? at + std::chrono::hours(24) : at;
    }
    const Clock::time_point at = CalendarTime(now, addDay, addHour, addMinute);
    // At 18:00, an addHour of 9 has passed and becomes 9:00 tomorrow.
    return at < now ? CalendarTime(now, addDay + 1, addHour, addMinute) : at;
}
