/*
 * Turns an attribution event into its text by using the enum's value as an index, so the table
 * must keep the enum's order.
 */
#include "services/AttributionEvent.h"

#include "services/EnumNames.h"

std::string_view ToString(AttributionEvent id) {
    static constexpr std::array<std::string_view, 8> names = {
        "ad_banner_show",       "ad_banner_click",       "ad_interstitial_show", "ad_interstitial_click",
        "ad_videorewared_show", "ad_videorewared_click", "session",              "level_up"};
    return EnumName(names, static_cast<int>(id));
}
