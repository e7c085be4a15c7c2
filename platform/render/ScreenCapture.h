#pragma once
// Pictures of what was drawn, and PNG encoding. A capture reads the frame
// being built, so take it after the render stage (an end-of-frame routine)
// and before the frame is presented; without GL there is nothing to read.
#include "platform/render/Texture.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

class ScreenCapture {
public:
    // Writes the whole screen as an opaque PNG (through a temporary file, so
    // a failed write leaves no half picture). False, logged, without GL or
    // when the file cannot be written.
    static bool CapturePng(const std::string& path);
    // The screen as an opaque texture; null without GL.
    static std::shared_ptr<Texture> CaptureTexture();
    // RGBA rows, top row first; empty (logged) when the size does not match
    // or is outside the texture caps.
    static std::vector<std::uint8_t> EncodePng(std::span<const std::uint8_t> rgba, int width, int height);
};

}  // namespace engine
