#pragma once
#include "ui/ItemObj.h"

#include <memory>

// A plain list cell with no record of its own.
class ItemUI : public ItemObj<ItemUI> {
public:
    std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<ItemUI>(*this); }
    void FillData(bool showButtons = false) override;
};
