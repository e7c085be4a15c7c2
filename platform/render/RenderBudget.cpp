/*
 * Chooses how to draw from the GL renderer string alone: a known software rasteriser gets full
 * scale and fitted shadows, any other renderer the scale asked for.
 */
#include "platform/render/RenderBudget.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace engine {

bool RenderBudget::IsSoftware(std::string_view renderer) {
    // Lowercased so that the search below ignores case and finds a name anywhere in the string.
    std::string lower(renderer);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    constexpr std::array<std::string_view, 4> names{"llvmpipe", "softpipe", "swrast", "software rasterizer"};
    return std::any_of(names.begin(), names.end(),
                       [&lower](std::string_view name) { return lower.find(name) != std::string::npos; });
}

RenderBudget RenderBudget::For(std::string_view renderer, float askedScale) {
    if (IsSoftware(renderer)) return {1.0f, true};
    return {askedScale, false};
}

}  // namespace engine
