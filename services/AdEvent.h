#pragma once
#include <cstdint>
#include <string_view>

// What an ad request answered, and the status steps the ad path broadcasts.
enum class AdEvent : std::int32_t {
    Fail = -1,
    Load = 0,
    Offer = 1,
    Show = 2,
    Success = 3,
    Click = 4,
    Close = 5,
    Cancel = 6,
    NotInternet = 7,
    NotAvailable = 8,
    NotTimeToShow = 9,
};

// The value's name as written; analytics event names are built from it.
std::string_view ToString(AdEvent event);
