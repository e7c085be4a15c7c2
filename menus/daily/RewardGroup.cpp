/*
 * Passes the day's index to the popup's rule over the stored claim.
 */
#include "menus/daily/RewardGroup.h"

#include "menus/daily/PopupDailyLogin.h"

RewardStatus RewardGroup::status() const { return PopupDailyLogin::StatusOf(index); }
