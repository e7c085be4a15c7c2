#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

#include <optional>
#include <type_traits>
#include <vector>

// Base of a selectable list cell of the concrete class T: a main button that
// hands the cell to its list through OnSelected, and unlock buttons. Cells are
// copied from a template, so references into the cell's own tree are found
// again in each copy at the same place.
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

protected:
    // Copies every reference; those into the original's own tree are
    // remembered by their place and found again when the copy is created.
    ItemObj(const ItemObj& other)
        : engine::Component(other), imageMain(other.imageMain), imageBackGround(other.imageBackGround),
          index(other.index), button(other.button), buttonPlay(other.buttonPlay), buttonSelect(other.buttonSelect),
          buttonSelected(other.buttonSelected), buttonUnlockCoin(other.buttonUnlockCoin),
          buttonUnlockCoinPrice(other.buttonUnlockCoinPrice), buttonUnlockAds(other.buttonUnlockAds),
          buttonUnlockAdsPrice(other.buttonUnlockAdsPrice), buttonUnlockStar(other.buttonUnlockStar),
          buttonUnlockStarPrice(other.buttonUnlockStarPrice), noticeObj(other.noticeObj) {
        ForEachRef([&](auto& ref) { RecordPath(ref, other.transform()); });
    }

    void OnCreated() override {
        std::size_t i = 0;
        if (!paths.empty()) ForEachRef([&](auto& ref) { Rebind(ref, paths[i++]); });
        paths.clear();
        if (engine::GameObject* notice = noticeObj.Get()) notice->SetActive(false);
        if (engine::Button* main = button.Get())
            main->onClick.Add(*this, [this] { OnSelected.Invoke(static_cast<T*>(this)); });
    }

private:
    template <class F>
    void ForEachRef(F&& f) {
        f(imageMain), f(imageBackGround), f(index), f(button), f(buttonPlay), f(buttonSelect), f(buttonSelected);
        f(buttonUnlockCoin), f(buttonUnlockCoinPrice), f(buttonUnlockAds), f(buttonUnlockAdsPrice);
        f(buttonUnlockStar), f(buttonUnlockStarPrice), f(noticeObj);
    }

    static const engine::GameObject* ObjectOf(const engine::GameObject* object) { return object; }
    static const engine::GameObject* ObjectOf(const engine::Component* component) {
        return component ? &component->gameObject() : nullptr;
    }

    template <class R>
    void RecordPath(const R& ref, const engine::Transform& root) {
        std::optional<std::vector<int>> path;
        if (const engine::GameObject* target = ObjectOf(ref.Get())) {
            std::vector<int> steps;
            for (const engine::Transform* t = &target->transform(); t != nullptr; t = t->parent()) {
                if (t == &root) {
                    path = std::vector<int>(steps.rbegin(), steps.rend());
                    break;
                }
                steps.push_back(t->GetSiblingIndex());
            }
        }
        paths.push_back(std::move(path));
    }

    template <class R>
    void Rebind(R& ref, const std::optional<std::vector<int>>& path) {
        if (!path) return;
        engine::Transform* t = &transform();
        for (const int step : *path) t = t ? t->GetChild(step) : nullptr;
        if (t == nullptr) {
            ref = nullptr;
            return;
        }
        using Target = std::remove_pointer_t<decltype(ref.Get())>;
        if constexpr (std::is_same_v<Target, engine::GameObject>) ref = &t->gameObject();
        else ref = t->gameObject().template GetComponent<Target>();
    }

    std::vector<std::optional<std::vector<int>>> paths;
};
