#pragma once
// An answer kept per class, for questions asked of thousands of objects in a
// row: a small table in front of the map remembers where each class's answer
// is, so that most asks hash nothing. The map's entries never move.
#include <array>
#include <cstdint>
#include <typeinfo>
#include <unordered_map>

namespace engine {

template <class Value>
class TypeTable {
public:
    // The class's answer, made by `make` the first time it is asked for.
    template <class Make>
    const Value& Get(const std::type_info& type, Make&& make) {
        Recent& slot = recent_[(reinterpret_cast<std::uintptr_t>(&type) >> 4) % recent_.size()];
        if (slot.type == &type) return *slot.value;
        const auto [entry, added] = answers_.try_emplace(&type);
        if (added) entry->second = make();
        slot = Recent{&type, &entry->second};
        return entry->second;
    }

private:
    struct Recent {
        const std::type_info* type = nullptr;
        const Value* value = nullptr;
    };
    std::unordered_map<const std::type_info*, Value> answers_;
    std::array<Recent, 64> recent_{};
};

}  // namespace engine
