#pragma once
// The same value down to each number's kind (whole, unsigned, decimal) and
// each number's spelling, which the values' own comparison does not tell
// apart: the check that the plain reader reads as the general parser does.
#include <nlohmann/json.hpp>

#include <cstddef>

namespace engine {

inline bool SameKinds(const nlohmann::json& a, const nlohmann::json& b) {
    if (a.type() != b.type() || a.size() != b.size()) return false;
    if (a.is_object()) {
        for (auto it = a.begin(), jt = b.begin(); it != a.end(); ++it, ++jt)
            if (it.key() != jt.key() || !SameKinds(*it, *jt)) return false;
        return true;
    }
    if (a.is_array()) {
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!SameKinds(a[i], b[i])) return false;
        return true;
    }
    return a.dump() == b.dump();
}

}  // namespace engine
