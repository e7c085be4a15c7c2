/*
 * Derives the day's status from the popup's stored claim, by index.
 */
#include "menus/RewardGroup.h"

#include "menus/PopupDailyLogin.h"

RewardStatus RewardGroup::status() const { return PopupDailyLogin::StatusOf(index); }
