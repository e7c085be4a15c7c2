#pragma once
// Generation-checked reference to an Object: reads as null once the object
// is destroyed, also after its slot was reused by a newer object.
#include "platform/engine/Object.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace engine {

template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* object) {
        if (object == nullptr) return;
        const Object* base = object;
        slot_ = base->slot();
        generation_ = base->generation();
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Handle(const Handle<U>& other) : Handle(static_cast<T*>(other.Get())) {}

    T* Get() const {
        Object* object = Object::FromSlot(slot_, generation_);
        return object ? static_cast<T*>(object) : nullptr;
    }
    explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }

    bool operator==(const Handle& other) const {
        return slot_ == other.slot_ && generation_ == other.generation_;
    }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }

    void Reset() { slot_ = 0; generation_ = 0; }

private:
    std::uint32_t slot_ = 0;
    std::uint32_t generation_ = 0;
};

}  // namespace engine
