#pragma once
#include "platform/engine/Event.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Toggle.h"
#include "ui/ChildListExtend.h"

#include <vector>

// A row of page dots: toggles copied from a template.
class UIDotsIndicator : public ChildListExtend {
public:
    engine::Event<bool> OnSelected;

    // One switched-off dot per entry; only the count matters.
    void Init(const std::vector<int>& list);
    // Switches the dot at index on and the others off, quietly.
    void Show(int index);

    // The themed row of dots inside `row`, which the caller has placed.
    static UIDotsIndicator* Build(engine::RectTransform& row);
};
