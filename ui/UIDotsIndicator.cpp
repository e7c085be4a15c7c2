#include "ui/UIDotsIndicator.h"

void UIDotsIndicator::Init(const std::vector<int>& list) {
    RemoveAllChildren(true);
    for (std::size_t i = 0; i < list.size(); ++i) {
        engine::Toggle* dot = Add<engine::Toggle>();
        if (dot == nullptr) continue;
        dot->SetIsOnWithoutNotify(false);
        dot->onValueChanged.Clear();
        dot->onValueChanged.Add(*this, [this](bool on) {
            if (on) OnSelected.Invoke(true);
        });
    }
}

void UIDotsIndicator::Show(int index) {
    for (int i = 0; i < itemsLength(); ++i)
        if (engine::Toggle* dot = Get<engine::Toggle>(i)) dot->SetIsOnWithoutNotify(i == index);
}
