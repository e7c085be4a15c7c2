#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/FieldVisitor.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <vector>

// Base of a selectable list cell of the concrete class T: a main button that
// hands the cell to its list through OnSelected, and unlock buttons. Cells are
// copies of a template; the wired fields are listed in Visit, which points a
// copy at its own children. A kind of cell that leaves some of these fields
// unset names them in OptionalFields.
template <class T>
class ItemObj : public engine::Cloneable<T> {
public:
    using SelectDelegate = engine::Event<T*>;

    engine::Handle<engine::Image> imageMain;
    engine::Handle<engine::Image> imageBackGround;
    engine::Handle<engine::Text> index;
    engine::Handle<engine::Button> button;
    engine::Handle<engine::Button> buttonPlay;
    engine::Handle<engine::Button> buttonSelect;
    engine::Handle<engine::Button> buttonSelected;
    engine::Handle<engine::Button> buttonUnlockCoin;
    engine::Handle<engine::Text> buttonUnlockCoinPrice;
    engine::Handle<engine::Button> buttonUnlockAds;
    engine::Handle<engine::Text> buttonUnlockAdsPrice;
    engine::Handle<engine::Button> buttonUnlockStar;
    engine::Handle<engine::Text> buttonUnlockStarPrice;
    engine::Handle<engine::GameObject> noticeObj;
    // A copy has listeners of its own.
    engine::NotCloned<SelectDelegate> OnSelected;

    virtual void FillData(bool showButtons = false) = 0;

    // A subclass lists its own fields after these.
    void Visit(engine::FieldVisitor& v) override {
        const std::vector<const engine::HandleBase*> optional = OptionalFields();
        const auto need = [&optional](const engine::HandleBase& field) {
            const bool leftOut = std::find(optional.begin(), optional.end(), &field) != optional.end();
            return leftOut ? engine::FieldVisitor::Need::Optional : engine::FieldVisitor::Need::Required;
        };
        v("imageMain", imageMain, need(imageMain)), v("imageBackGround", imageBackGround, need(imageBackGround));
        v("index", index, need(index)), v("button", button, need(button)), v("buttonPlay", buttonPlay, need(buttonPlay));
        v("buttonSelect", buttonSelect, need(buttonSelect)), v("buttonSelected", buttonSelected, need(buttonSelected));
        v("buttonUnlockCoin", buttonUnlockCoin, need(buttonUnlockCoin));
        v("buttonUnlockCoinPrice", buttonUnlockCoinPrice, need(buttonUnlockCoinPrice));
        v("buttonUnlockAds", buttonUnlockAds, need(buttonUnlockAds));
        v("buttonUnlockAdsPrice", buttonUnlockAdsPrice, need(buttonUnlockAdsPrice));
        v("buttonUnlockStar", buttonUnlockStar, need(buttonUnlockStar));
        v("buttonUnlockStarPrice", buttonUnlockStarPrice, need(buttonUnlockStarPrice));
        v("noticeObj", noticeObj, need(noticeObj));
    }

protected:
    // The fields above that this kind of cell leaves unset on purpose.
    virtual std::vector<const engine::HandleBase*> OptionalFields() const { return {}; }

    void OnCreated() override {
        if (engine::GameObject* notice = noticeObj.Get()) notice->SetActive(false);
        if (engine::Button* main = button.Get())
            main->onClick.Add(*this, [this] { OnSelected.Invoke(static_cast<T*>(this)); });
    }
};
