#pragma once
#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

// One local notification the game schedules, or the one that opened it.
struct NotiItem {
    std::string id;
    std::string title;
    // When non-empty, CreateAll picks the title from these.
    std::vector<std::string> titles;
    std::string description;
    // When non-empty, CreateAll picks the text from these.
    std::vector<std::string> descriptions;
    // Empty: the default icons.
    std::string iconSmall;
    std::string iconLarge;
    // Carried with the notification, as JSON text.
    std::string data;
    // From today's midnight.
    int addDay = 0;
    int addHour = 0;
    int addMinute = 0;
    // From now; used when either is above 0.
    int fireInMinute = 0;
    int fireInSecond = 0;

    NotiItem() = default;
    NotiItem(std::string id, std::string title, std::string description, std::string data);
    NotiItem(std::string id, std::string title, std::string description, const char* data)
        : NotiItem(std::move(id), std::move(title), std::move(description), std::string(data)) {}
    // A data record other than text travels as its JSON text.
    NotiItem(std::string id, std::string title, std::string description, const nlohmann::json& data);

    // Counted from the wall clock; a time already past moves one day on.
    std::chrono::system_clock::time_point fireTime() const;
};
