#pragma once
#include "ui/ItemObj.h"

#include <memory>

// A plain list cell with no record of its own.
class ItemUI : public ItemObj<ItemUI> {
public:
    void FillData(bool showButtons = false) override;
};
