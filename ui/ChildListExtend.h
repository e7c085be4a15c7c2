#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"

#include <functional>
#include <vector>

// One entry of a list filled from a template.
struct ItemRect {
    // The first child of the entry's object; none when it has no children.
    engine::Handle<engine::GameObject> child;
    // The entry's own object, whose transform the lists move.
    engine::Handle<engine::GameObject> entry;
    engine::Handle<engine::CanvasGroup> alphaGroup;
    engine::Handle<engine::Component> component;

    ItemRect(engine::Transform& transform, engine::Component* component);
    // Null once the entry's object is gone.
    engine::Transform* transform() const;
};

// Base of every interface list filled at run time from a template object:
// copies go under the content rectangle, one record each, in list order.
class ChildListExtend : public engine::Component {
public:
    using Picker = std::function<engine::Component*(engine::GameObject&)>;

    // The template of one entry.
    engine::Handle<engine::GameObject> item;
    engine::Handle<engine::RectTransform> itemRect;
    // The template is deactivated when the list is created.
    bool hideItem = true;
    engine::Handle<engine::RectTransform> contentRect;
    std::vector<ItemRect> items;

    int itemsLength() const { return static_cast<int>(items.size()); }

    // A copy of the template under the content rectangle.
    template <class T>
    T* Add(int index = -1, bool keepWorldPosition = false) {
        return dynamic_cast<T*>(AddFromTemplate(index, keepWorldPosition, PickerOf<T>()));
    }
    template <class T>
    T* Add(engine::GameObject* source, int index = -1, engine::Transform* parent = nullptr,
           bool keepWorldPosition = false) {
        return dynamic_cast<T*>(AddCopy(source, index, parent, keepWorldPosition, PickerOf<T>()));
    }

    // Never a destroyed entry's component.
    template <class T>
    T* Get(int index) const {
        if (index < 0 || index >= itemsLength()) return nullptr;
        return dynamic_cast<T*>(Live(items[static_cast<std::size_t>(index)].component.Get()));
    }
    template <class T>
    T* Get(const engine::GameObject* child) const {
        const int index = IndexOf(child);
        return index < 0 ? nullptr : Get<T>(index);
    }

    // Compares with each entry's first child, not the entry itself.
    int IndexOf(const engine::GameObject* child) const;
    int IndexOf(const engine::Transform* transform) const;

    // A record whose object is already gone is dropped as well.
    virtual void RemoveChild(int index, bool destroy = true);
    virtual void RemoveAllChildren(bool destroy);

protected:
    void OnCreated() override;

    // The index and keep-world-position form; lists with companions extend it.
    virtual engine::Component* AddFromTemplate(int index, bool keepWorldPosition, const Picker& pick);
    engine::Component* AddCopy(engine::GameObject* source, int index, engine::Transform* parent,
                               bool keepWorldPosition, const Picker& pick);

    template <class T>
    static Picker PickerOf() {
        return [](engine::GameObject& object) -> engine::Component* { return object.GetComponent<T>(); };
    }
    // Null for a component that is gone or going at the end of the frame.
    static engine::Component* Live(engine::Component* component);
};
