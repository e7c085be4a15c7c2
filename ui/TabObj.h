#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"

#include <string>

// One page of a tab strip.
class TabObj : public engine::Component {
public:
    engine::Event<TabObj*> OnSelected;
    // Raised with the distance when the page is found off screen.
    engine::Event<float> OnOutOfScreen;
    int index = 0;
    // Anchored x the strip takes to centre this page.
    float position = 0.0f;
    // Hidden while the page is off screen.
    engine::Handle<engine::GameObject> content;
    engine::Handle<engine::Button> button;
    // The page's own rectangle when not set.
    engine::Handle<engine::RectTransform> layoutRect;
    engine::Handle<engine::Component> component;

    bool IsSelected() const { return isSelected; }
    void SetIsSelected(bool value) {
        if (value != isSelected) isSelected = value;
    }

    TabObj* UpdatePosition(int newIndex, const std::string& title, float center, float padding);
    void OutOfSceen(float delta);
    float width() const;

    template <class T>
    T* Get() const {
        return dynamic_cast<T*>(component.Get());
    }
    template <class T>
    T* Set() {
        if (gameObject().GetComponent<T>() != nullptr) return dynamic_cast<T*>(component.Get());
        T* added = gameObject().AddComponent<T>();
        component = added;
        return added;
    }

protected:
    void OnCreated() override;

private:
    bool isSelected = false;
};
