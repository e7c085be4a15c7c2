/*
 * Reads the current framebuffer back into an opaque texture, encodes RGBA pixels as PNG and writes
 * the bytes to disk. CapturePng chains the steps: CaptureTexture, the texture's own encoder, then
 * WriteFile, stopping at the first that yields nothing. EncodePng stands apart from GL and works
 * on any pixel buffer of matching size.
 */
#include "platform/render/ScreenCapture.h"

#include "platform/engine/Log.h"
#include "platform/input/Screen.h"
#include "platform/render/GlFunctions.h"
#include "platform/render/Renderer.h"

#include <stb_image_write.h>

#include <filesystem>
#include <fstream>

namespace engine {
namespace {

constexpr std::string_view tag = "Render";

// The encoder may deliver its output in several pieces, so each is added to the end of the vector
// EncodePng passed as context.
void Append(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    // Beside the target, so the rename stays within one directory.
    const std::string temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Buffered bytes may fail only when flushed. A stream that never opened also ends up here,
        // since its failed state persists through the write.
        if (!out.flush()) {
            Log::ErrorF(tag, "Cannot write the screenshot '{}'", path);
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code ec;
    // The block above has closed the stream by now. The error_code form reports failure without
    // throwing.
    std::filesystem::rename(temporary, path, ec);
    if (!ec) return true;
    Log::ErrorF(tag, "Cannot write the screenshot '{}': {}", path, ec.message());
    std::filesystem::remove(temporary, ec);
    return false;
}

}  // namespace

std::shared_ptr<Texture> ScreenCapture::CaptureTexture() {
    if (!Renderer::ContextCurrent()) {
        Log::Warning(tag, "No GL context: there is no screen to capture");
        return nullptr;
    }
    const int width = Screen::width();
    const int height = Screen::height();
    if (width <= 0 || height <= 0 || width > Texture::maxSide || height > Texture::maxSide) {
        Log::ErrorF(tag, "Cannot capture a {}x{} screen", width, height);
        return nullptr;
    }
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u);
    // Rows must come without padding to fit the vector: at an alignment of 8, a 3 pixel row of 12
    // bytes would take 16.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL reads bottom row first, which is how textures keep their rows.
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // Blending leaves partial alpha behind; a screenshot is opaque.
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return std::make_shared<Texture>(width, height, std::move(rgba));
}

bool ScreenCapture::CapturePng(const std::string& path) {
    const std::shared_ptr<Texture> picture = CaptureTexture();
    if (!picture) return false;
    const std::vector<std::uint8_t> png = picture->EncodeToPng();
    // With nothing encoded, WriteFile is not reached and a file already at the path stays as it
    // was.
    return !png.empty() && WriteFile(path, png);
}

std::vector<std::uint8_t> ScreenCapture::EncodePng(std::span<const std::uint8_t> rgba, int width, int height) {
    const bool sized = width > 0 && height > 0 && width <= Texture::maxSide && height <= Texture::maxSide;
    // The encoder gets a bare pointer and trusts the dimensions, so the length must match exactly:
    // 2x2 needs 16 bytes.
    if (!sized || rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u) {
        Log::ErrorF(tag, "Cannot encode {} bytes as a {}x{} PNG", rgba.size(), width, height);
        return {};
    }
    std::vector<std::uint8_t> png;
    if (!stbi_write_png_to_func(Append, &png, width, height, 4, rgba.data(), width * 4)) {
        Log::Error(tag, "PNG encoding failed");
        // Whatever pieces had already arrived are dropped, so a caller sees either a complete PNG
        // or an empty vector.
        return {};
    }
    return png;
}

}  // namespace engine
