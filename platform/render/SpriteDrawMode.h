#pragma once

namespace engine {

// How a sprite fills its drawn size: stretched once (Simple and Sliced; the
// pictures carry no borders, so sliced draws stretched), or repeated at the
// picture's own size (Tiled).
enum class SpriteDrawMode { Simple = 0, Sliced = 1, Tiled = 2 };

}  // namespace engine
