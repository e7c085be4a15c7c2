/*
 * Turns an ad event into its name through a table in enum order; Close (5) reads index 6.
 */
#include "services/AdEvent.h"

#include "services/EnumNames.h"

#include <array>

std::string_view ToString(AdEvent event) {
    static constexpr std::array<std::string_view, 11> names = {
        "Fail", "Load", "Offer", "Show", "Success", "Click", "Close", "Cancel", "NotInternet", "NotAvailable",
        "NotTimeToShow"};
    // Fail is -1.
    return EnumName(names, static_cast<int>(event) + 1);
}
