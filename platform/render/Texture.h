#pragma once
// An RGBA8 picture. Rows are stored bottom row first, as GL samples them, so
// uv (0, 0) is the bottom-left pixel. Decoding accepts PNG and JPEG only,
// within size caps; bad bytes log an error and give null.
#include <glm/vec4.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct GpuTexture;

enum class FilterMode { Point, Bilinear };
enum class WrapMode { Clamp, Repeat };

class Texture {
public:
    static constexpr std::size_t maxFileBytes = 32u << 20;
    static constexpr int maxSide = 8192;
    static constexpr std::size_t maxPixels = 4096u * 4096u;

    // Opaque white when `rgba` does not hold width x height x 4 bytes.
    Texture(int width, int height, std::vector<std::uint8_t> rgba = {});
    ~Texture();
    Texture(const Texture& other);
    Texture& operator=(const Texture&) = delete;

    // A picture made in code whose pixels `paint` gives (width x height x 4
    // bytes) on their first read: a draw, a pixel read, an edit or a copy.
    static std::shared_ptr<Texture> Painted(int width, int height, std::function<std::vector<std::uint8_t>()> paint);
    static std::shared_ptr<Texture> LoadFile(const std::string& path);
    // `what` names the source in the error line.
    static std::shared_ptr<Texture> Decode(std::span<const std::uint8_t> bytes, std::string_view what = "image");

    // A file's bytes, to decode later; none (logged as LoadFile logs) when
    // it cannot be read.
    static std::optional<std::vector<std::uint8_t>> ReadFile(const std::string& path);
    struct Size {
        int width = 0;
        int height = 0;
    };
    // What Decode checks before it decodes, from the header alone: the size
    // it would give, or none, logged as Decode logs it.
    static std::optional<Size> ReadSize(std::span<const std::uint8_t> bytes, std::string_view what = "image");

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<std::uint8_t>& pixels() const {
        Realize();
        return pixels_;
    }
    // Channels in 0..1; out-of-range coordinates read as transparent black.
    glm::vec4 GetPixel(int x, int y) const;
    void SetPixel(int x, int y, const glm::vec4& color);
    // Ignored (with a warning) when the size does not match.
    void SetPixels(std::vector<std::uint8_t> rgba);
    // Part of the pixels, from byte `offset` on, rewritten in the buffer
    // already held: no new buffer for a texture rewritten often (the glyph
    // atlas). Ignored (with a warning) when it runs past the end.
    void CopyPixels(std::span<const std::uint8_t> rgba, std::size_t offset = 0);
    // PNG bytes, top row first as image files are; empty on failure.
    std::vector<std::uint8_t> EncodeToPng() const;

    FilterMode filterMode = FilterMode::Bilinear;
    WrapMode wrapMode = WrapMode::Repeat;

    std::uint64_t id() const { return id_; }
    std::uint64_t version() const { return version_; }

private:
    friend class GlDevice;

    std::size_t Offset(int x, int y) const;
    void Realize() const {
        if (paint_) RunPaint();
    }
    void RunPaint() const;

    int width_;
    int height_;
    std::vector<std::uint8_t> pixels_;
    std::uint64_t id_;
    std::uint64_t version_ = 1;
    // The GL copy: a cache, so filled in from const draws.
    mutable std::unique_ptr<GpuTexture> gpu_;
    // Gives the pixels on first read; empty once run.
    mutable std::function<std::vector<std::uint8_t>()> paint_;
};

}  // namespace engine
