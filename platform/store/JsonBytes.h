#pragma once
// JSON read from outside bytes (files, downloads, remote configuration) with
// a cap on their size and on how deeply arrays and objects nest. The depth is
// checked while the parser reads, before any deeper value is built: copying,
// comparing or writing out a value recurses once per level, so a small file
// nested a hundred thousand deep would overflow the stack wherever the game
// next touched it.
#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

class JsonBytes {
public:
    // Far deeper than any file the game writes, far shallower than the stack allows.
    static constexpr std::size_t DefaultMaxDepth = 64;

    // The value, or a discarded one with the reason in error: more than
    // maxBytes, arrays and objects nested more than maxDepth deep, or not JSON.
    static nlohmann::json Parse(std::string_view bytes, std::size_t maxBytes, std::string* error = nullptr,
                                std::size_t maxDepth = DefaultMaxDepth);
};

}  // namespace engine
