#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A packaged text or binary file, loaded whole.
struct TextAsset {
    std::string name;
    std::vector<std::uint8_t> bytes;

    std::string text() const { return std::string(bytes.begin(), bytes.end()); }
};
