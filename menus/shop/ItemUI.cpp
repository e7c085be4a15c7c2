/*
 * Writes a log line when asked to fill; it draws nothing.
 */
#include "menus/shop/ItemUI.h"

#include "platform/engine/Log.h"

void ItemUI::FillData(bool) { engine::Log::Info("ItemUI", "FillData"); }
