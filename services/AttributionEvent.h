#pragma once
#include <array>
#include <cstdint>
#include <string_view>

// The counted attribution events. A value's name is both the event name and
// the preference key its count is kept under.
enum class AttributionEvent : std::int32_t {
    ad_banner_show = 0,
    ad_banner_click = 1,
    ad_interstitial_show = 2,
    ad_interstitial_click = 3,
    ad_videorewared_show = 4,
    ad_videorewared_click = 5,
    session = 6,
    level_up = 7,
};

inline constexpr std::array<AttributionEvent, 8> AllAttributionEvents = {
    AttributionEvent::ad_banner_show,       AttributionEvent::ad_banner_click,
    AttributionEvent::ad_interstitial_show, AttributionEvent::ad_interstitial_click,
    AttributionEvent::ad_videorewared_show, AttributionEvent::ad_videorewared_click,
    AttributionEvent::session,              AttributionEvent::level_up,
};

std::string_view ToString(AttributionEvent id);
