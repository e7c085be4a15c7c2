#include "platform/engine/GameObject.h"

#include "platform/engine/FieldVisitor.h"
#include "platform/engine/Log.h"
#include "platform/engine/RoutineRunner.h"
#include "platform/engine/Scene.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>
#include <utility>

namespace engine {
namespace {

constexpr std::size_t kFewChildren = 4;

// Who to call back, copied first because the callbacks may add, remove or
// destroy any of them; the usual handful stays on the stack, as objects are
// switched on and off thousands of times a run, and the rest of a long list
// goes in the blocks objects take their memory from.
// The inline entries are the handles' slot and generation, left unset
// until added: only the first size() are ever read.
template <class T>
class CallList {
public:
    void Add(T* object) {
        if (count_ < kInline) {
            const Object* base = object;
            inlined_[count_] = base != nullptr ? Entry{base->slot(), base->generation()} : Entry{0, 0};
        } else {
            spilled_.emplace_back(object);
        }
        ++count_;
    }
    std::size_t size() const { return count_; }
    T* Get(std::size_t index) const {
        if (index >= kInline) return spilled_[index - kInline].Get();
        return static_cast<T*>(Object::FromSlot(inlined_[index].slot, inlined_[index].generation));
    }

private:
    struct Entry {
        std::uint32_t slot;
        std::uint32_t generation;
    };
    static constexpr std::size_t kInline = 8;
    Entry inlined_[kInline];
    std::vector<Handle<T>, BlockAllocator<Handle<T>>> spilled_;
    std::size_t count_ = 0;
};

}  // namespace

GameObject::GameObject(std::string name, CreateKey) : Object(std::move(name)), transform_(*this) {}

// Children and components are freed by the scene; nothing else is touched
// here because at exit the other statics may be gone.
GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name, Transform* parent) {
    GameObject* object =
        Scene::Current().Adopt(std::make_unique<GameObject>(std::move(name), CreateKey{}), parent == nullptr);
    if (parent == nullptr) return object;
    // SetParent's checks and kept world placement mean nothing to an object
    // with neither children nor a place yet: screens and copies are built of
    // thousands of these, never listed among the roots on the way.
    // Screens are built a child at a time: the parent's list starts with
    // room for a few, not grown at each of its first children.
    if (parent->children_.capacity() == 0) parent->children_.reserve(kFewChildren);
    object->transform_.AttachTo(parent, -1);
    ++leafAttachments_;
    // With no component and no child yet, switching it is its flag alone.
    const bool now = parent->gameObject().activeInHierarchy_;
    if (now != object->activeInHierarchy_) {
        object->activeInHierarchy_ = now;
        TouchActivity();
        object->TellWatcher();
    }
    return object;
}

Component* GameObject::AddComponent(std::unique_ptr<Component> component) {
    if (component == nullptr) return nullptr;
    Component* raw = component.get();
    AttachComponent(std::move(component));
    return raw;
}

void GameObject::AttachComponent(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    raw->Attach(*this);
    // Objects are built a component at a time and most end with a few:
    // room for them at once spares the vector's regrowth on each.
    if (components_.capacity() == 0) components_.reserve(kFewComponents);
    components_.push_back(std::move(component));
    ForgetFound();
    Scene::Current().Register(raw);
    raw->RefreshLive();
}

void GameObject::RemoveComponent(const Component* component) {
    std::erase_if(components_, [component](const auto& owned) { return owned.get() == component; });
    ForgetFound();
}

void GameObject::SwitchActive(bool now) {
    activeInHierarchy_ = now;
    TouchActivity();
    TellWatcher();
    // Callbacks may destroy this object.
    const Lifeline life(*this);
    // One component or child is called as it stands: nothing can have run
    // before it to take it away. Longer lists are copied first, apart.
    if (components_.size() == 1) SwitchComponent(*components_.front(), now);
    else if (!components_.empty()) SwitchComponents(now, life);
    if (life.Ended()) return;
    // Most of the objects switched are leaves.
    const std::vector<Transform*>& list = transform_.children();
    if (list.empty()) return;
    if (list.size() == 1) {
        // A child switched off by itself stays off whatever this object does.
        GameObject& object = list.front()->gameObject();
        if (object.activeSelf_ || object.activeInHierarchy_) object.RefreshActive();
        return;
    }
    SwitchChildren();
}

void GameObject::SwitchComponent(Component& component, bool now) {
    if (!now && component.routines_ != 0) RoutineRunner::StopAllFor(&component);
    component.RefreshLive();
}

void GameObject::SwitchComponents(bool now, const Lifeline& life) {
    const std::size_t count = components_.size();
    if (count > kSwitchedInPlace) {
        // Out of line: its list would weigh on the usual few's calls.
        [](GameObject& self, bool on) __attribute__((noinline)) {
            CallList<Component> components;
            for (const auto& component : self.components_) components.Add(component.get());
            for (std::size_t i = 0; i < components.size(); ++i) {
                if (Component* component = components.Get(i)) SwitchComponent(*component, on);
            }
        }(*this, now);
        return;
    }
    // The usual few are called from a plain copy of the list. Only a death
    // can take one away: then this object must still be there and still
    // hold it. One made meanwhile in a freed one's place was attached as it
    // stands, so calling it again changes nothing.
    Component* components[kSwitchedInPlace];
    // Spelt out: a loop is made a call to copy memory, dear for so few.
    static_assert(kSwitchedInPlace == 8, "the copy below is spelt out for eight");
    switch (count) {
        case 8: components[7] = components_[7].get(); [[fallthrough]];
        case 7: components[6] = components_[6].get(); [[fallthrough]];
        case 6: components[5] = components_[5].get(); [[fallthrough]];
        case 5: components[4] = components_[4].get(); [[fallthrough]];
        case 4: components[3] = components_[3].get(); [[fallthrough]];
        case 3: components[2] = components_[2].get(); [[fallthrough]];
        case 2: components[1] = components_[1].get(); [[fallthrough]];
        default: components[0] = components_[0].get();
    }
    for (std::size_t i = 0; i < count; ++i) {
        Component* component = components[i];
        if (life.AnyDeath()) {
            if (life.Ended()) return;
            const auto held = std::find_if(components_.begin(), components_.end(),
                                           [component](const auto& owned) { return owned.get() == component; });
            if (held == components_.end()) continue;
        }
        SwitchComponent(*component, now);
    }
}

void GameObject::SwitchChildren() {
    CallList<GameObject> children;
    for (Transform* child : transform_.children()) {
        GameObject& object = child->gameObject();
        if (object.activeSelf_ || object.activeInHierarchy_) children.Add(&object);
    }
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (GameObject* object = children.Get(i)) object->RefreshActive();
    }
}

std::size_t GameObject::MarkTree() {
    destroying_ = true;
    std::size_t marked = 1;
    for (Transform* child : transform_.children()) marked += child->gameObject().MarkTree();
    return marked;
}

void GameObject::TeardownTree() {
    // Only a death anywhere since can have ended it.
    const Lifeline life(*this);
    // A scene's teardown walks thousands of objects, most with one
    // component and one child or none: one is called as it stands, as
    // nothing can have run before it to take it away. Longer lists are
    // copied first.
    if (components_.size() == 1) {
        components_.front()->Teardown();
    } else if (!components_.empty()) {
        CallList<Component> components;
        for (const auto& component : components_) components.Add(component.get());
        for (std::size_t i = 0; i < components.size(); ++i) {
            if (Component* component = components.Get(i)) component->Teardown();
        }
    }
    if (life.Ended()) return;
    const std::vector<Transform*>& list = transform_.children();
    if (list.empty()) return;
    if (list.size() == 1) {
        list.front()->gameObject().TeardownTree();
        return;
    }
    CallList<GameObject> children;
    for (Transform* child : list) children.Add(&child->gameObject());
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (GameObject* object = children.Get(i)) object->TeardownTree();
    }
}

void GameObject::CollectTree(std::vector<GameObject*>& out) {
    out.push_back(this);
    for (Transform* child : transform_.children()) child->gameObject().CollectTree(out);
}

void GameObject::DestroyNow() {
    if (destroying_) return;
    // A callback may destroy an ancestor, which frees this object as well.
    const Handle<GameObject> self(this);
    const std::uint64_t births = Object::births();
    const std::uint64_t parentings = Transform::parentings();
    std::size_t marked = MarkTree();
    TeardownTree();
    if (!self) return;
    // Callbacks may have added components or children; end those too. Only
    // a new object or a new parent can bring any, and most teardowns see none.
    if (Object::births() != births || Transform::parentings() != parentings) {
        marked = MarkTree();
        TeardownTree();
        if (!self) return;
    }
    std::vector<GameObject*> doomed;
    // The list of a scene's teardown runs to hundreds of objects: room for
    // the tree as marked spares its regrowth.
    doomed.reserve(marked);
    CollectTree(doomed);
    transform_.Detach();
    Scene& scene = Scene::Current();
    const std::vector<Component*>& registered = scene.components();
    for (GameObject* object : doomed) {
        for (const auto& component : object->components_) {
            if (!component->destroying_) {
                component->destroying_ = true;
                component->TakingPartChanged();
            }
            // Nearly all left the registry in their own teardown: only one
            // still there is told to leave, as the scene would check first.
            const std::size_t at = component->registryIndex_;
            if (at < registered.size() && registered[at] == component.get()) scene.Unregister(component.get());
        }
        object->ForgetFound();
    }
    scene.Free(doomed);
}

// Never freed: objects may be asked for their tags while statics go at exit.
const std::string& GameObject::Untagged() {
    static const std::string* const untagged = new std::string("Untagged");
    return *untagged;
}

const std::string& GameObject::Interned(std::string tag) {
    static auto* const tags = new std::unordered_set<std::string>();
    return *tags->insert(std::move(tag)).first;
}

GameObject* GameObject::Find(std::string_view name) {
    const std::size_t slash = name.find('/');
    const std::string_view head = name.substr(0, slash);
    for (const auto& object : Scene::Current().Objects()) {
        if (object->destroying_ || !object->activeInHierarchy_ || object->name() != head) continue;
        if (slash == std::string_view::npos) return object.get();
        Transform* found = object->transform_.Find(name.substr(slash + 1));
        if (found != nullptr && found->gameObject().activeInHierarchy_) return &found->gameObject();
    }
    return nullptr;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    for (const auto& object : Scene::Current().Objects()) {
        if (!object->destroying_ && object->activeInHierarchy_ && object->tag() == tag) return object.get();
    }
    return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> found;
    for (const auto& object : Scene::Current().Objects()) {
        if (!object->destroying_ && object->activeInHierarchy_ && object->tag() == tag) found.push_back(object.get());
    }
    return found;
}

// A copy's tree is a handful of objects: a sorted list answers as fast as
// a hash map and costs one allocation, not one per entry.
struct GameObject::CloneMap {
    using Entry = std::pair<const Object*, Object*>;
    std::vector<Entry> made;
    std::vector<Component*> components;

    // Room for the whole tree at once, for a map made for one copy.
    void Reserve(const GameObject& original) {
        std::size_t objects = 0;
        std::size_t parts = 0;
        Count(original, objects, parts);
        made.reserve(objects + parts);
        components.reserve(parts);
    }
    static void Count(const GameObject& object, std::size_t& objects, std::size_t& parts) {
        ++objects;
        parts += object.components_.size();
        for (const Transform* child : object.transform_.children()) Count(child->gameObject(), objects, parts);
    }
    void Add(const Object* original, Object* copy) { made.emplace_back(original, copy); }
    void Clear() {
        made.clear();
        components.clear();
    }
    void Seal() {
        std::sort(made.begin(), made.end(), [](const Entry& a, const Entry& b) { return std::less<>()(a.first, b.first); });
    }
    // The copy of an original in the tree, or no entry.
    const Entry* Find(const Object* original) const {
        const auto at = std::lower_bound(made.begin(), made.end(), original,
                                         [](const Entry& entry, const Object* key) { return std::less<>()(entry.first, key); });
        return at != made.end() && at->first == original ? &*at : nullptr;
    }
};

// Points every visited reference into the original tree at its
// counterpart in the copy; references to anything else are kept.
class FieldRebind final : public FieldVisitor {
public:
    explicit FieldRebind(const GameObject::CloneMap& made) : made_(made) {}
    void Field(std::string_view /*name*/, HandleBase& ref, Need /*need*/) override {
        const Object* target = ref.GetObject();
        if (target == nullptr) return;
        const GameObject::CloneMap::Entry* found = made_.Find(target);
        if (found == nullptr) return;
        // A component that was not cloned has no counterpart: the copy must
        // not write into the original's.
        if (found->second == nullptr) ref.Reset();
        else ref.PointAt(found->second);
    }

private:
    const GameObject::CloneMap& made_;
};

GameObject* GameObject::Instantiate(const GameObject& original, Transform* parent) {
    // Pools make a thousand copies in a row: the map's room is kept from
    // one to the next. A copy made while another is being wired (from a
    // Clone) gets a map of its own.
    static CloneMap kept;
    static bool keptInUse = false;
    CloneMap own;
    const bool reuse = !keptInUse;
    CloneMap& made = reuse ? kept : own;
    made.Clear();
    // The kept map's room stays from one copy to the next and soon fits
    // every tree a pool copies; a map of its own is sized at once.
    if (!reuse) made.Reserve(original);
    keptInUse = true;
    GameObject* copy = CopyWired(original, made);
    made.Clear();
    keptInUse = !reuse;
    if (parent != nullptr) copy->transform_.SetParent(parent, false);
    copy->SetActive(original.activeSelf_);
    return copy;
}

GameObject* GameObject::CopyWired(const GameObject& original, CloneMap& made) {
    // Built inactive so that every component of the copy exists, pointed at
    // its own tree, before any of them gets OnCreated.
    GameObject* copy = Create(original.name());
    // With no component and no child yet, switching it off is its flags alone.
    copy->activeSelf_ = false;
    copy->activeInHierarchy_ = false;
    TouchActivity();
    copy->TellWatcher();
    made.Add(&original, copy);
    CopyInto(original, *copy, made);
    made.Seal();
    FieldRebind rebind(made);
    // In the tree's order, each object's components before its children's.
    for (Component* component : made.components) component->Visit(rebind);
    return copy;
}

GameObject* GameObject::CloneTree(const GameObject& original, Transform* parent, CloneMap& made) {
    GameObject* copy = Create(original.name(), parent);
    copy->SetActive(original.activeSelf_);
    made.Add(&original, copy);
    CopyInto(original, *copy, made);
    return copy;
}

void GameObject::CopyInto(const GameObject& original, GameObject& copy, CloneMap& made) {
    copy.tag_ = original.tag_;
    copy.layer_ = original.layer_;
    copy.transform_.SetLocalPosition(original.transform_.localPosition());
    copy.transform_.SetLocalRotation(original.transform_.localRotation());
    copy.transform_.SetLocalScale(original.transform_.localScale());
    copy.components_.reserve(original.components_.size());
    for (const auto& component : original.components_) {
        if (component->destroying_) continue;
        std::unique_ptr<Component> clone = component->Clone();
        made.Add(component.get(), clone.get());
        if (clone == nullptr) {
            Log::WarningF("Scene", "Instantiate skipped a component of '{}' that cannot be cloned", original.name());
            continue;
        }
        made.components.push_back(clone.get());
        copy.AttachComponent(std::move(clone));
    }
    const std::vector<Transform*>& children = original.transform_.children();
    // The copy's list of children is sized once, not grown a child at a time.
    copy.transform_.children_.reserve(children.size());
    for (Transform* child : children) CloneTree(child->gameObject(), &copy.transform_, made);
}

}  // namespace engine
