#pragma once
// Objects in the order they registered, held by generation-checked handles:
// a destroyed object simply drops out on the next walk.
#include "platform/engine/Handle.h"

#include <cstddef>
#include <vector>

namespace engine {

template <class T>
class ObjectRegistry {
public:
    void Add(T& object) { entries_.emplace_back(&object); }
    void Clear() { entries_.clear(); }
    // Entries, dead ones included until the next walk.
    std::size_t size() const { return entries_.size(); }

    // Calls visit(T&) for each live object in registration order until it
    // answers false; dead entries are squeezed out on the way. Objects
    // added meanwhile are visited too.
    template <class Visit>
    void ForEach(Visit&& visit) {
        std::size_t kept = 0;
        std::size_t i = 0;
        bool going = true;
        for (; going && i < entries_.size(); ++i) {
            T* object = entries_[i].Get();
            if (object == nullptr) continue;
            entries_[kept++] = entries_[i];
            going = visit(*object);
        }
        for (; i < entries_.size(); ++i) entries_[kept++] = entries_[i];
        entries_.resize(kept);
    }

private:
    std::vector<Handle<T>> entries_;
};

}  // namespace engine
