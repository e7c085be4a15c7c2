#pragma once
// A node of the scene: a Transform, a tag, a layer and ordered components.
// Game objects are owned by the Scene; keep Handle<GameObject> to hold on.
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Object.h"
#include "platform/engine/Transform.h"
#include "platform/engine/TypeTable.h"

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

// A static table kept for the whole run and left to the system at exit:
// freeing its entries one by one as the program ends is work for nobody.
template <class T>
class LeftAtExit {
public:
    LeftAtExit() { new (&value_) T(); }
    ~LeftAtExit() {}
    LeftAtExit(const LeftAtExit&) = delete;
    LeftAtExit& operator=(const LeftAtExit&) = delete;
    T& get() { return value_; }

private:
    union {
        T value_;
    };
};

class GameObject final : public Object {
public:
    static GameObject* Create(std::string name, Transform* parent = nullptr);
    // Clones the object tree with its cloneable components (others are skipped
    // with a warning). With a parent the template's local placement is kept.
    static GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);

    // Only the scene makes game objects: use Create.
    class CreateKey {
        friend class GameObject;
        CreateKey() = default;
    };
    GameObject(std::string name, CreateKey);
    ~GameObject() override;

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    template <class T, class... A>
    T* AddComponent(A&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component");
        auto component = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = component.get();
        AttachComponent(std::move(component));
        return raw;
    }
    Component* AddComponent(std::unique_ptr<Component> component);

    template <class T>
    T* GetComponent() const {
        return Typed<T>(Found<T>().first);
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> found;
        CollectOwn(found);
        return found;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (T* own = GetComponent<T>()) return own;
        for (Transform* child : transform_.children()) {
            if (T* found = child->gameObject().GetComponentInChildren<T>(includeInactive)) return found;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> found;
        CollectInChildren(found, includeInactive);
        return found;
    }
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const {
        for (const Transform* t = &transform_; t != nullptr; t = t->parent()) {
            const GameObject& object = t->gameObject();
            if (!includeInactive && !object.activeInHierarchy()) continue;
            if (T* found = object.GetComponent<T>()) return found;
        }
        return nullptr;
    }

    std::size_t componentCount() const { return components_.size(); }
    // Moves whenever a component joins this object, leaves it or starts to
    // go: what was found on it before still stands while this stays.
    std::uint32_t componentChanges() const { return componentChanges_; }
    Component* GetComponentAt(std::size_t index) const {
        return index < components_.size() ? components_[index].get() : nullptr;
    }

    // Inline: pools and the road switch objects thousands of times a run,
    // and many of the calls find the switch as it is.
    void SetActive(bool active) {
        if (activeSelf_ == active) return;
        activeSelf_ = active;
        RefreshActive();
    }
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }

    const std::string& tag() const { return tag_ != nullptr ? *tag_ : Untagged(); }
    void SetTag(std::string tag) { tag_ = &Interned(std::move(tag)); }
    bool CompareTag(std::string_view tag) const { return this->tag() == tag; }
    int layer() const { return layer_; }
    void SetLayer(int layer) {
        const bool moved = layer != layer_;
        layer_ = layer;
        TouchActivity();
        if (moved) TellWatcher();
    }

    // Whoever watches this object's transform (see Transform::SetWatchTag)
    // also hears the tag the moment activeInHierarchy or the layer changes,
    // before any callback: the physics world keeps its list of colliders
    // that take part this way.
    using ActivityHook = void (*)(std::uint32_t tag);
    static void SetActivityHook(ActivityHook hook) { activityHook_ = hook; }

    // Counts the objects Create placed under a parent, each one new and
    // empty: placing it changes nothing worked out from the tree above any
    // other object, though Transform::parentings() moves on.
    static std::uint64_t leafAttachments() { return leafAttachments_; }

    // Active objects only. "a/b" finds child b of root a.
    static GameObject* Find(std::string_view name);
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

    // Components on active objects, in creation order.
    template <class T>
    static T* FindObjectOfType();
    template <class T>
    static std::vector<T*> FindObjectsOfType();
    template <class T>
    static const std::vector<T*>& RegisteredOfType();

protected:
    void DestroyNow() override;

private:
    friend class Scene;
    friend class Component;
    friend class Transform;
    friend class FieldRebind;

    void AttachComponent(std::unique_ptr<Component> component);
    static constexpr std::size_t kFewComponents = 4;
    // Recomputes activeInHierarchy below here and sends the callbacks.
    // Inline: most calls (a re-parent, a switch under a parent that is off)
    // change nothing.
    void RefreshActive() {
        const Transform* parent = transform_.parent();
        const bool now = activeSelf_ && (parent == nullptr || parent->gameObject().activeInHierarchy_);
        if (now != activeInHierarchy_) SwitchActive(now);
    }
    void SwitchActive(bool now);
    static void SwitchComponent(Component& component, bool now);
    // An object as it stood before callbacks ran: only a death anywhere
    // since can have ended it, and only then is it looked up again.
    struct Lifeline {
        explicit Lifeline(const Object& object)
            : slot(object.slot()), generation(object.generation()), deaths(Object::deaths()) {}
        bool AnyDeath() const { return Object::deaths() != deaths; }
        bool Ended() const { return AnyDeath() && Object::FromSlot(slot, generation) == nullptr; }
        std::uint32_t slot;
        std::uint32_t generation;
        std::uint64_t deaths;
    };
    // The callbacks of several components, or the walk into several
    // children, each over a copy of the list.
    void SwitchComponents(bool now, const Lifeline& life);
    static constexpr std::size_t kSwitchedInPlace = 8;
    void SwitchChildren();
    void RemoveComponent(const Component* component);
    // The number of objects marked.
    std::size_t MarkTree();
    void TeardownTree();
    void CollectTree(std::vector<GameObject*>& out);
    // What each object and component of the original tree became in the
    // copy (null for a component that could not be cloned), and the cloned
    // components in the order made.
    struct CloneMap;
    static GameObject* CloneTree(const GameObject& original, Transform* parent, CloneMap& made);
    static void CopyInto(const GameObject& original, GameObject& copy, CloneMap& made);
    // The inactive copy with its fields pointed into itself, not yet placed.
    static GameObject* CopyWired(const GameObject& original, CloneMap& made);

    // What a type search of this object's components found, kept until its
    // components change: layout and contacts ask the same objects for the
    // same types every frame, and a failing dynamic_cast is not cheap.
    struct FoundType {
        const void* key = nullptr;
        const void* first = nullptr;
        bool several = false;
    };
    template <class T>
    static inline constexpr char typeKey_ = 0;
    template <class T>
    static T* Typed(const void* found) {
        return static_cast<T*>(const_cast<void*>(found));
    }
    // The component as a T, or null. Whether a class converts to T is asked
    // once per class: the first search of each object, as a screen is
    // built, would otherwise pay a failing dynamic_cast per component.
    template <class T>
    static T* As(Component* component) {
        static LeftAtExit<std::unordered_map<const std::type_info*, bool>> kept;
        std::unordered_map<const std::type_info*, bool>& converts = kept.get();
        const auto [known, added] = converts.try_emplace(&typeid(*component), false);
        if (added) known->second = dynamic_cast<T*>(component) != nullptr;
        return known->second ? dynamic_cast<T*>(component) : nullptr;
    }
    template <class T>
    const FoundType& Found() const {
        const void* key = &typeKey_<T>;
        for (const FoundType& found : found_)
            if (found.key == key) return found;
        FoundType found{key, nullptr, false};
        for (const auto& component : components_) {
            if (component->destroying_) continue;
            if (auto* typed = As<T>(component.get())) {
                if (found.first != nullptr) {
                    found.several = true;
                    break;
                }
                found.first = static_cast<const void*>(typed);
            }
        }
        // Most objects are asked for a few types: room for them at once.
        if (found_.capacity() == 0) found_.reserve(kFewTypes);
        found_.push_back(found);
        return found_.back();
    }
    void ForgetFound() const {
        found_.clear();
        ++componentChanges_;
    }
    void TellWatcher() const {
        if (transform_.watchTag() != 0 && activityHook_ != nullptr) activityHook_(transform_.watchTag());
    }
    static inline ActivityHook activityHook_ = nullptr;
    static inline std::uint64_t leafAttachments_ = 0;

    template <class T>
    void CollectOwn(std::vector<T*>& out) const {
        const FoundType& found = Found<T>();
        if (!found.several) {
            if (found.first != nullptr) out.push_back(Typed<T>(found.first));
            return;
        }
        for (const auto& component : components_) {
            if (component->destroying_) continue;
            if (auto* found = As<T>(component.get())) out.push_back(found);
        }
    }
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy()) return;
        CollectOwn(out);
        for (Transform* child : transform_.children()) {
            child->gameObject().CollectInChildren(out, includeInactive);
        }
    }

    Transform transform_;
    std::vector<std::unique_ptr<Component>, BlockAllocator<std::unique_ptr<Component>>> components_;
    // In the blocks objects take their memory from: nearly every object is
    // searched once, and the system's allocator is dear for thousands of
    // small lists made and freed as pools fill and scenes go.
    static constexpr std::size_t kFewTypes = 4;
    mutable std::vector<FoundType, BlockAllocator<FoundType>> found_;
    mutable std::uint32_t componentChanges_ = 0;
    // Tags are few and seldom set, while objects are made and copied by the
    // thousand: each holds its tag as one of a kept set, null for the default.
    static const std::string& Untagged();
    static const std::string& Interned(std::string tag);
    const std::string* tag_ = nullptr;
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroying_ = false;
    // Where the scene holds it, among its objects.
    std::size_t sceneIndex_ = 0;
};

// A component of an object, found once and kept while the object's
// components stay as they were. A copy starts without it.
template <class T>
class KeptComponent {
public:
    T* Of(const GameObject& object) const {
        if (found_ != nullptr && foundAt_ == object.componentChanges()) return found_;
        found_ = object.GetComponent<T>();
        foundAt_ = object.componentChanges();
        return found_;
    }

private:
    mutable NotCloned<T*> found_ = nullptr;
    mutable NotCloned<std::uint32_t> foundAt_ = 0;
};

}  // namespace engine

#include "platform/engine/Scene.h"

namespace engine {

// Every registered component of type T, in creation order, kept between
// calls: the type searches run every frame, and the scene holds thousands
// of components of which a handful match. Components added since the last
// call are looked at alone. After a removal the ones found are kept if
// still registered: leaving and closing up keep the others' order, and
// joining ones come after them all, so only those after the last one looked
// at are new. Only when that one left too is the whole registry walked
// again. Whether a class converts to T is asked once per class: a failing
// dynamic_cast, above all across to an interface, costs hundreds of
// instructions, and a pool of road tiles adds thousands of components at once.
template <class T>
const std::vector<T*>& GameObject::RegisteredOfType() {
    struct Index {
        std::uint64_t version = 0;
        std::size_t seen = 0;
        std::vector<T*> all;
        // The components of all, checked rather than read once some left.
        std::vector<Handle<Component>> held;
        Handle<Component> last;
        // A walk after a removal asks it of thousands of components.
        TypeTable<bool> converts;
    };
    static LeftAtExit<Index> kept;
    Index& index = kept.get();
    const Scene& scene = Scene::Current();
    const std::vector<Component*>& components = scene.components();
    if (index.version != scene.registryVersion() || index.seen > components.size()) {
        index.version = scene.registryVersion();
        const Component* last = index.last.Get();
        if (last != nullptr && scene.Holds(*last)) {
            std::size_t kept = 0;
            for (std::size_t i = 0; i < index.all.size(); ++i) {
                const Component* component = index.held[i].Get();
                if (component == nullptr || !scene.Holds(*component)) continue;
                index.all[kept] = index.all[i];
                index.held[kept] = index.held[i];
                ++kept;
            }
            index.all.resize(kept);
            index.held.resize(kept);
            index.seen = last->registryIndex_ + 1;
        } else {
            index.all.clear();
            index.held.clear();
            index.seen = 0;
        }
    }
    Component* last = nullptr;
    // Read once: nothing the walk calls makes or drops a component, and a
    // list of thousands is walked for a few of this type.
    Component* const* const registered = components.data();
    const std::size_t count = components.size();
    std::size_t seen = index.seen;
    for (; seen < count; ++seen) {
        Component* component = registered[seen];
        if (component == nullptr) continue;
        last = component;
        const bool converts =
            index.converts.Get(typeid(*component), [component] { return dynamic_cast<T*>(component) != nullptr; });
        if (converts) {
            index.all.push_back(dynamic_cast<T*>(component));
            index.held.emplace_back(component);
        }
    }
    index.seen = seen;
    if (last != nullptr) index.last = last;
    return index.all;
}

template <class T>
T* GameObject::FindObjectOfType() {
    for (T* typed : RegisteredOfType<T>()) {
        const Component* component = typed;
        if (component->destroying_ || !component->gameObject().activeInHierarchy()) continue;
        return typed;
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::FindObjectsOfType() {
    std::vector<T*> found;
    for (T* typed : RegisteredOfType<T>()) {
        const Component* component = typed;
        if (component->destroying_ || !component->gameObject().activeInHierarchy()) continue;
        found.push_back(typed);
    }
    return found;
}

}  // namespace engine
