#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/FieldVisitor.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"


// Base of a selectable list cell of the concrete class T: a main button that
// hands the cell to its list through OnSelected, and unlock buttons. Cells are
// copies of a template; the wired fields are listed in Visit, which points a
// copy at its own children.
template <class T>
class ItemObj : public engine::Component {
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
    SelectDelegate OnSelected;

    ItemObj() = default;

    virtual void FillData(bool showButtons = false) = 0;

    void Visit(engine::FieldVisitor& v) override {
        v("imageMain", imageMain), v("imageBackGround", imageBackGround), v("index", index), v("button", button);
        v("buttonPlay", buttonPlay), v("buttonSelect", buttonSelect), v("buttonSelected", buttonSelected);
        v("buttonUnlockCoin", buttonUnlockCoin), v("buttonUnlockCoinPrice", buttonUnlockCoinPrice);
        v("buttonUnlockAds", buttonUnlockAds), v("buttonUnlockAdsPrice", buttonUnlockAdsPrice);
        v("buttonUnlockStar", buttonUnlockStar), v("buttonUnlockStarPrice", buttonUnlockStarPrice);
        v("noticeObj", noticeObj);
    }

protected:
    // The references as they stand; Instantiate points them at the copy's
    // own tree. A copy has listeners of its own.
    ItemObj(const ItemObj& other)
        : engine::Component(other), imageMain(other.imageMain), imageBackGround(other.imageBackGround),
          index(other.index), button(other.button), buttonPlay(other.buttonPlay), buttonSelect(other.buttonSelect),
          buttonSelected(other.buttonSelected), buttonUnlockCoin(other.buttonUnlockCoin),
          buttonUnlockCoinPrice(other.buttonUnlockCoinPrice), buttonUnlockAds(other.buttonUnlockAds),
          buttonUnlockAdsPrice(other.buttonUnlockAdsPrice), buttonUnlockStar(other.buttonUnlockStar),
          buttonUnlockStarPrice(other.buttonUnlockStarPrice), noticeObj(other.noticeObj) {}

    void OnCreated() override {
        if (engine::GameObject* notice = noticeObj.Get()) notice->SetActive(false);
        if (engine::Button* main = button.Get())
            main->onClick.Add(*this, [this] { OnSelected.Invoke(static_cast<T*>(this)); });
    }
};
