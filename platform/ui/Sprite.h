#pragma once
// A picture for interface images: a texture (its own, or a region of the
// shared interface atlas) with its size in pixels and a border for slicing.
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

class Texture;

struct Sprite {
    std::string name;
    const Texture* texture = nullptr;
    // Kept alive when the picture did not go into the atlas.
    std::shared_ptr<Texture> owned;
    // u0, v0 (bottom left), u1, v1 (top right).
    glm::vec4 uv{0.0f, 0.0f, 1.0f, 1.0f};
    glm::vec2 size{0.0f};
    // Left, bottom, right, top border in pixels, for sliced drawing.
    glm::vec4 border{0.0f};

    using Fallback = std::function<std::shared_ptr<Sprite>()>;
    // A PNG or JPEG file, cached by path. Only its header is read now, for
    // the size: null (logged) when the file or header is bad. The pixels are
    // decoded on the first draw; if they turn out bad then (logged), the
    // sprite draws as `fallback`'s picture, or as a plain rectangle without one.
    static std::shared_ptr<Sprite> Load(const std::string& path, glm::vec4 border = glm::vec4(0.0f),
                                        Fallback fallback = nullptr);
    // RGBA rows top first, kept until the first draw puts them into the atlas.
    static std::shared_ptr<Sprite> FromPixels(std::string name, int width, int height,
                                              std::span<const std::uint8_t> rgba, glm::vec4 border = glm::vec4(0.0f));
    // A picture made in code, painted (RGBA rows top first, width x height)
    // only when it is first drawn: a run that never draws it never pays.
    static std::shared_ptr<Sprite> Painted(std::string name, int width, int height,
                                           std::function<std::vector<std::uint8_t>()> paint,
                                           glm::vec4 border = glm::vec4(0.0f));
    static void ClearCache();

    // Puts the picture into the atlas (or its own texture) if it is not
    // there yet; texture and uv are set from then on. The draw calls it.
    void Prepare();

    // Sets texture and uv on the first Prepare, then is dropped.
    std::function<void(Sprite&)> pending;

private:
    void Place(const std::vector<std::uint8_t>& rgba);
    // Draws as `other` does from now on; a plain rectangle for none.
    void Mimic(const std::shared_ptr<Sprite>& other);
};

}  // namespace engine
