#pragma once
// Generation-checked reference to an Object: reads as null once the object
// is destroyed, also after its slot was reused by a newer object.
#include "platform/engine/Object.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace engine {

// The untyped part of a handle, which a field visitor reads and rewrites
// without knowing the target's type.
class HandleBase {
public:
    Object* GetObject() const { return Object::FromSlot(slot_, generation_); }
    void Reset() { slot_ = 0; generation_ = 0; }

protected:
    HandleBase() = default;
    explicit HandleBase(const Object* object) {
        if (object == nullptr) return;
        slot_ = object->slot();
        generation_ = object->generation();
    }
    bool SameAs(const HandleBase& other) const { return slot_ == other.slot_ && generation_ == other.generation_; }

private:
    // Only a visitor that rebinds a clone may point an untyped handle
    // anywhere, and only at an object of the same type as the old target.
    friend class FieldRebind;
    void PointAt(const Object* object) { *this = HandleBase(object); }

    std::uint32_t slot_ = 0;
    std::uint32_t generation_ = 0;
};

template <class T>
class Handle : public HandleBase {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* object) : HandleBase(static_cast<const Object*>(object)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Handle(const Handle<U>& other) : Handle(static_cast<T*>(other.Get())) {}

    T* Get() const {
        Object* object = GetObject();
        return object ? static_cast<T*>(object) : nullptr;
    }
    explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }

    bool operator==(const Handle& other) const { return SameAs(other); }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
};

}  // namespace engine
