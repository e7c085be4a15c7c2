/*
 * Fills a list with copies of a template object and keeps one ItemRect record for each copy. The
 * Add templates of the header go through AddFromTemplate or straight to AddCopy, which makes the
 * copy, picks its component and files the record; lookups and removals then work on those records.
 * Records hold handles, so an object destroyed elsewhere reads as null instead of dangling.
 */
#include "ui/ChildListExtend.h"

#include "platform/engine/Transform.h"

#include <algorithm>

ItemRect::ItemRect(engine::Transform& transform, engine::Component* component)
    : entry(&transform.gameObject()), component(component) {
    // An entry without children keeps child and alphaGroup empty, so the lookup by child object
    // cannot find it.
    if (transform.childCount() == 0) return;
    engine::GameObject& first = transform.GetChild(0)->gameObject();
    child = &first;
    alphaGroup = first.GetComponent<engine::CanvasGroup>();
}

engine::Transform* ItemRect::transform() const {
    engine::GameObject* object = entry.Get();
    return object && !object->destroyPending() ? &object->transform() : nullptr;
}

void ChildListExtend::OnCreated() {
    engine::GameObject* templateObject = item.Get();
    if (templateObject == nullptr) return;
    // With hideItem false this also switches on a template that was inactive.
    templateObject->SetActive(!hideItem);
    itemRect = engine::RectTransform::Of(templateObject);
}

engine::Component* ChildListExtend::Live(engine::Component* component) {
    if (component == nullptr || component->destroyPending()) return nullptr;
    return component->gameObject().destroyPending() ? nullptr : component;
}

engine::Component* ChildListExtend::AddFromTemplate(int index, bool keepWorldPosition, const Picker& pick) {
    engine::RectTransform* content = contentRect.Get();
    return AddCopy(item.Get(), index, content ? &content->transform() : nullptr, keepWorldPosition, pick);
}

engine::Component* ChildListExtend::AddCopy(engine::GameObject* source, int index, engine::Transform* parent,
                                            bool keepWorldPosition, const Picker& pick) {
    if (source == nullptr) return nullptr;
    engine::GameObject* copy = engine::GameObject::Instantiate(*source, parent);
    if (copy == nullptr) return nullptr;
    if (keepWorldPosition) copy->transform().SetPosition(source->transform().position());
    // The template may have been hidden by OnCreated, so the copy is switched on explicitly.
    copy->SetActive(true);
    copy->transform().SetLocalScale(glm::vec3(1.0f));
    engine::Component* component = pick ? pick(*copy) : nullptr;
    ItemRect record(copy->transform(), component);
    if (index < 0) {
        items.push_back(record);
        copy->transform().SetAsLastSibling();
    } else {
        // An index past the end appends: 9 in a list of 3 becomes 3. The record and the sibling
        // take the same number to keep both orders in step.
        const int at = std::min(index, itemsLength());
        items.insert(items.begin() + at, record);
        copy->transform().SetSiblingIndex(at);
    }
    return component;
}

int ChildListExtend::IndexOf(const engine::GameObject* child) const {
    // Without this check null would match the first entry that has no child.
    if (child == nullptr) return -1;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].child.Get() == child) return static_cast<int>(i);
    return -1;
}

int ChildListExtend::IndexOf(const engine::Transform* transform) const {
    if (transform == nullptr) return -1;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].transform() == transform) return static_cast<int>(i);
    return -1;
}

// With destroy false the record goes but the object stays in the scene.
void ChildListExtend::RemoveChild(int index, bool destroy) {
    if (index < 0 || index >= itemsLength()) return;
    const auto at = items.begin() + index;
    // An entry destroyed elsewhere leaves nothing to keep a record of.
    if (engine::Transform* t = at->transform(); t != nullptr && destroy) engine::Object::Destroy(&t->gameObject());
    items.erase(at);
}

void ChildListExtend::RemoveAllChildren(bool destroy) {
    // Runs from the back so that erasing a record does not shift those still to be visited. The
    // call is virtual, so a derived list's own RemoveChild runs for each entry.
    for (int i = itemsLength() - 1; i >= 0; --i) RemoveChild(i, destroy);
}
