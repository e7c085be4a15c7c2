#pragma once
// The one registered instance of a class: held by a handle, so that a
// destroyed instance reads as null, and forgotten when the statics reset.
#include "platform/engine/Handle.h"
#include "platform/engine/StaticReset.h"

namespace engine {

template <class T>
class StaticInstance {
public:
    static T* instance() { return handle_.Get(); }

protected:
    static void SetInstance(T* self) {
        (void)reset_;
        handle_ = self;
    }
    // Only while it is still this one: a newer instance keeps its place.
    static void ClearInstance(const T* self) {
        if (handle_.Get() == self) handle_.Reset();
    }

private:
    static inline Handle<T> handle_;
    static inline const StaticReset::Entry reset_{[] { handle_.Reset(); }};
};

}  // namespace engine
