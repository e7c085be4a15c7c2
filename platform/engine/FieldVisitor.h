#pragma once
// The references a component is wired with, named once in its Visit: the
// same list points a clone at its own children and lets a test see that a
// screen left nothing unset.
#include "platform/engine/Handle.h"

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

namespace engine {

class FieldVisitor {
public:
    // Optional: left unset on purpose in some builds (a screen without that part).
    enum class Need { Required, Optional };

    virtual ~FieldVisitor() = default;
    virtual void Field(std::string_view name, HandleBase& ref, Need need) = 0;

    template <class T>
    void operator()(std::string_view name, Handle<T>& ref, Need need = Need::Required) {
        Field(name, ref, need);
    }
    // Each entry of a list under the list's name.
    template <class T>
    void operator()(std::string_view name, std::vector<Handle<T>>& refs, Need need = Need::Required) {
        for (Handle<T>& ref : refs) Field(name, ref, need);
    }
    template <class T, std::size_t N>
    void operator()(std::string_view name, std::array<Handle<T>, N>& refs, Need need = Need::Required) {
        for (Handle<T>& ref : refs) Field(name, ref, need);
    }
};

}  // namespace engine
