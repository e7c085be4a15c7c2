/*
 * Turns child game objects into debris that can be reset, blown away or dropped on touch. Init
 * settles the list of pieces and equips each one; the later calls walk that list and look the
 * items up afresh, so pieces destroyed meanwhile are passed over. Init comes before the group
 * calls, which reach only pieces in the list.
 */
#include "gameplay/TouchableObject.h"

#include "gameplay/TouchableItem.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"

namespace {

template <class T>
T* GetOrAdd(engine::GameObject& object) {
    T* found = object.GetComponent<T>();
    return found != nullptr ? found : object.AddComponent<T>();
}

}  // namespace

void TouchableObject::Init() {
    // A list that already has entries is kept, so a repeated Init does not add the children twice.
    if (Children.empty()) {
        for (engine::Transform* child : transform().children()) Children.emplace_back(&child->gameObject());
    }
    for (const auto& child : Children) {
        if (child) AddChildComponent(*child);
    }
}

// Components already present are reused, but a repeated call takes the piece's present position as
// its new origin. The piece is not added to Children here.
void TouchableObject::AddChildComponent(engine::GameObject& child) {
    auto* item = GetOrAdd<TouchableItem>(child);
    GetOrAdd<engine::Rigidbody>(child);
    // Pieces hear the ball as a trigger pair; the physics layer has no solid contacts.
    GetOrAdd<engine::BoxCollider>(child)->SetTrigger(true);
    item->SetParent(this);
    item->originPosition = child.transform().position();
    item->ResetItem();
}

std::vector<TouchableItem*> TouchableObject::LiveItems() const {
    std::vector<TouchableItem*> items;
    for (const auto& child : Children) {
        if (!child) continue;
        if (auto* item = child->GetComponent<TouchableItem>()) items.push_back(item);
    }
    return items;
}

void TouchableObject::ResetChildren() {
    for (TouchableItem* item : LiveItems()) item->ResetItem();
}

void TouchableObject::Explotion(float force, const glm::vec3& position, float radius) {
    for (const auto& child : Children) {
        if (!child) continue;
        auto* item = child->GetComponent<TouchableItem>();
        if (item == nullptr) {
            engine::Log::Warning("TouchableObject", gameObject().name());
            continue;
        }
        item->AddExplosionForce(force, position, radius);
    }
}

// If the touched piece has Level 2, listed pieces at 2 and 3 turn dynamic while those at 0 and 1
// stay at rest.
void TouchableObject::ContactDetection(TouchableItem& item, const glm::vec3& /*point*/) {
    if (!item.isRelative) {
        item.SetDynamic();
        return;
    }
    for (TouchableItem* other : LiveItems()) {
        if (other->Level >= item.Level) other->SetDynamic();
    }
}
