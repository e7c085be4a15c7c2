#include "platform/render/Texture.h"

#include "platform/engine/Log.h"
#include "platform/render/GpuResources.h"
#include "platform/render/ScreenCapture.h"

#include <stb_image.h>

#include <glm/common.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <fstream>

namespace engine {
namespace {

constexpr std::string_view tag = "Render";

std::uint64_t NextTextureId() {
    static std::atomic<std::uint64_t> next{1};
    return next++;
}

std::size_t ByteCount(int width, int height) {
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u;
}

bool StartsWith(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> magic) {
    return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
}

// stb_image reads many formats; only the two we ship and download are let in.
bool IsPngOrJpeg(std::span<const std::uint8_t> bytes) {
    static constexpr std::array<std::uint8_t, 8> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    static constexpr std::array<std::uint8_t, 3> jpeg{0xff, 0xd8, 0xff};
    return StartsWith(bytes, png) || StartsWith(bytes, jpeg);
}

// The decoder grows its buffer to what each image-data chunk claims before
// it finds the bytes missing, so a tiny file claiming a gigabyte would have
// that much allocated. Every PNG chunk must fit in what the data holds.
bool PngChunksFit(std::span<const std::uint8_t> bytes) {
    std::size_t at = 8;
    while (bytes.size() - at >= 8) {
        const std::uint32_t length = (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
                                     (std::uint32_t{bytes[at + 2]} << 8) | std::uint32_t{bytes[at + 3]};
        // Length, type, data and checksum.
        if (bytes.size() - at < 12 || length > bytes.size() - at - 12) return false;
        if (std::equal(bytes.begin() + static_cast<std::ptrdiff_t>(at + 4),
                       bytes.begin() + static_cast<std::ptrdiff_t>(at + 8), "IEND"))
            return true;
        at += 12 + length;
    }
    return true;
}

// The decoder fills each Huffman table from the counts a DHT segment gives,
// into room for 256 codes, without checking their sum: more would write past
// the table. The segments are walked as the decoder walks them (lengths for
// headers, entropy-coded data up to its next marker) and each table's counts
// are summed first. The decoder also reads a scan's tables without asking
// whether any segment defined them: what it finds there is whatever its
// memory held, and its own assertion stops the program.
class JpegWalk {
public:
    explicit JpegWalk(std::span<const std::uint8_t> data) : bytes(data) {}

    // Why the decoder must not see the data, or empty when it may.
    std::string_view Fault() {
        at = 2;  // after the start marker
        while (at < bytes.size()) {
            if (bytes[at] != 0xff) {
                ++at;  // stray bytes between segments are skipped
                continue;
            }
            while (at < bytes.size() && bytes[at] == 0xff) ++at;
            if (at >= bytes.size()) return {};
            const std::uint8_t marker = bytes[at++];
            if (marker == 0xd9) return {};
            if (marker == 0x00 || marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8)) continue;
            const std::size_t start = at;
            const std::size_t length = (std::size_t{Byte(at)} << 8) | Byte(at + 1);
            if (marker == 0xc4 && !HuffmanTablesFit(start + 2, static_cast<long>(length) - 2))
                return "a JPEG Huffman table holds more than 256 codes";
            if (marker == 0xda && !ScanTablesDefined(start + 2)) return "a JPEG scan uses a Huffman table never defined";
            at = start + length;
            if (marker == 0xda) SkipEntropyCodedData();
        }
        return {};
    }

private:
    std::uint8_t Byte(std::size_t i) const { return i < bytes.size() ? bytes[i] : 0; }

    // As the decoder reads them: one table after another while the length lasts.
    bool HuffmanTablesFit(std::size_t table, long left) {
        while (left > 0) {
            const std::uint8_t kind = Byte(table);
            if ((kind >> 4) < 2 && (kind & 15) < 4) defined[kind >> 4][kind & 15] = true;
            int codes = 0;
            for (std::size_t i = 0; i < 16; ++i) codes += Byte(table + 1 + i);
            if (codes > 256) return false;
            table += 17 + static_cast<std::size_t>(codes);
            left -= 17 + codes;
        }
        return true;
    }

    // Each component of a scan names a DC and an AC table. A first DC scan
    // decodes with the DC table, any scan past the DC term with the AC one;
    // a DC refinement uses neither.
    bool ScanTablesDefined(std::size_t scan) const {
        const std::size_t components = Byte(scan);
        const std::size_t spectrum = scan + 1 + 2 * components;
        const bool dc = Byte(spectrum) == 0 && (Byte(spectrum + 2) >> 4) == 0;
        const bool ac = Byte(spectrum + 1) > 0;
        for (std::size_t i = 0; i < components; ++i) {
            const std::uint8_t tables = Byte(scan + 2 + 2 * i);
            if (dc && ((tables >> 4) > 3 || !defined[0][tables >> 4])) return false;
            if (ac && ((tables & 15) > 3 || !defined[1][tables & 15])) return false;
        }
        return true;
    }

    // A 0xff in coded data is followed by 0 or a restart; anything else is the next marker.
    void SkipEntropyCodedData() {
        for (; at + 1 < bytes.size(); ++at) {
            const std::uint8_t next = bytes[at + 1];
            if (bytes[at] == 0xff && next != 0x00 && next != 0xff && !(next >= 0xd0 && next <= 0xd7)) return;
        }
    }

    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
    bool defined[2][4] = {};  // [DC or AC][table id], as segments define them
};

void FlipRows(std::vector<std::uint8_t>& rgba, int width, int height) {
    const std::size_t row = static_cast<std::size_t>(width) * 4u;
    for (int y = 0; y < height / 2; ++y) {
        auto top = rgba.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y));
        auto bottom = rgba.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(height - 1 - y));
        std::swap_ranges(top, top + static_cast<std::ptrdiff_t>(row), bottom);
    }
}

std::string_view FailureReason() {
    const char* reason = stbi_failure_reason();
    return reason ? reason : "the image cannot be decoded";
}

std::shared_ptr<Texture> Reject(std::string_view what, std::string_view why) {
    Log::ErrorF(tag, "Cannot read the texture '{}': {}", what, why);
    return nullptr;
}

bool SizeAllowed(int width, int height) {
    return width > 0 && height > 0 && width <= Texture::maxSide && height <= Texture::maxSide &&
           static_cast<std::size_t>(width) * static_cast<std::size_t>(height) <= Texture::maxPixels;
}

}  // namespace

Texture::Texture(int width, int height, std::vector<std::uint8_t> rgba)
    : width_(std::max(width, 1)), height_(std::max(height, 1)), pixels_(std::move(rgba)), id_(NextTextureId()) {
    if (pixels_.size() != ByteCount(width_, height_)) pixels_.assign(ByteCount(width_, height_), 255);
}

Texture::~Texture() = default;

Texture::Texture(const Texture& other)
    : filterMode(other.filterMode),
      wrapMode(other.wrapMode),
      width_(other.width_),
      height_(other.height_),
      pixels_((other.Realize(), other.pixels_)),
      id_(NextTextureId()) {}

std::shared_ptr<Texture> Texture::Painted(int width, int height, std::function<std::vector<std::uint8_t>()> paint) {
    auto texture = std::make_shared<Texture>(width, height);
    texture->paint_ = std::move(paint);
    return texture;
}

void Texture::RunPaint() const {
    // Textures are only ever made non-const; the pixels count as there from
    // the start, so painting them is no edit and leaves the version alone.
    auto& self = const_cast<Texture&>(*this);
    const auto paint = std::move(self.paint_);
    self.paint_ = nullptr;
    std::vector<std::uint8_t> rgba = paint();
    if (rgba.size() == ByteCount(width_, height_)) self.pixels_ = std::move(rgba);
    else Log::WarningF(tag, "A painted {}x{} picture gave {} bytes: left white", width_, height_, rgba.size());
}

std::optional<std::vector<std::uint8_t>> Texture::ReadFile(const std::string& path) {
    const auto reject = [&path](std::string_view why) {
        Reject(path, why);
        return std::optional<std::vector<std::uint8_t>>{};
    };
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return reject("the file cannot be opened");
    const std::streamoff size = in.tellg();
    if (size <= 0) return reject("the file is empty");
    if (static_cast<std::size_t>(size) > maxFileBytes) return reject("the file is too large");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return reject("the file cannot be read");
    return bytes;
}

std::shared_ptr<Texture> Texture::LoadFile(const std::string& path) {
    const std::optional<std::vector<std::uint8_t>> bytes = ReadFile(path);
    return bytes ? Decode(*bytes, path) : nullptr;
}

std::optional<Texture::Size> Texture::ReadSize(std::span<const std::uint8_t> bytes, std::string_view what) {
    const auto reject = [what](std::string_view why) {
        Reject(what, why);
        return std::optional<Size>{};
    };
    if (bytes.empty()) return reject("no data");
    if (bytes.size() > maxFileBytes) return reject("the data is too large");
    if (!IsPngOrJpeg(bytes)) return reject("not a PNG or JPEG image");
    if (bytes[0] == 0x89 && !PngChunksFit(bytes)) return reject("a PNG chunk runs past the end of the data");
    if (bytes[0] == 0xff) {
        const std::string_view fault = JpegWalk(bytes).Fault();
        if (!fault.empty()) return reject(fault);
    }
    int width = 0, height = 0, channels = 0;
    // The header is checked first so that a hostile size never allocates.
    if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels))
        return reject(FailureReason());
    if (!SizeAllowed(width, height)) return reject(fmt::format("{}x{} pixels is too large", width, height));
    return Size{width, height};
}

std::shared_ptr<Texture> Texture::Decode(std::span<const std::uint8_t> bytes, std::string_view what) {
    if (!ReadSize(bytes, what)) return nullptr;
    int width = 0, height = 0, channels = 0;
    stbi_uc* decoded = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 4);
    if (decoded == nullptr) return Reject(what, FailureReason());
    std::vector<std::uint8_t> rgba(decoded, decoded + ByteCount(width, height));
    stbi_image_free(decoded);
    FlipRows(rgba, width, height);
    return std::make_shared<Texture>(width, height, std::move(rgba));
}

std::size_t Texture::Offset(int x, int y) const {
    return (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * 4u;
}

glm::vec4 Texture::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return glm::vec4(0.0f);
    Realize();
    const std::uint8_t* p = pixels_.data() + Offset(x, y);
    return glm::vec4(p[0], p[1], p[2], p[3]) / 255.0f;
}

void Texture::SetPixel(int x, int y, const glm::vec4& color) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    Realize();
    const glm::vec4 bytes = glm::round(glm::clamp(color, 0.0f, 1.0f) * 255.0f);
    std::uint8_t* p = pixels_.data() + Offset(x, y);
    for (int c = 0; c < 4; ++c) p[c] = static_cast<std::uint8_t>(bytes[c]);
    ++version_;
}

void Texture::SetPixels(std::vector<std::uint8_t> rgba) {
    if (rgba.size() != ByteCount(width_, height_)) {
        Log::WarningF(tag, "SetPixels needs {} bytes for {}x{}, got {}", ByteCount(width_, height_), width_, height_,
                      rgba.size());
        return;
    }
    paint_ = nullptr;
    pixels_ = std::move(rgba);
    ++version_;
}

void Texture::CopyPixels(std::span<const std::uint8_t> rgba, std::size_t offset) {
    Realize();
    if (offset > pixels_.size() || rgba.size() > pixels_.size() - offset) {
        Log::WarningF(tag, "CopyPixels of {} bytes at {} runs past the {} bytes of {}x{}", rgba.size(), offset,
                      pixels_.size(), width_, height_);
        return;
    }
    std::copy(rgba.begin(), rgba.end(), pixels_.begin() + static_cast<std::ptrdiff_t>(offset));
    ++version_;
}

std::vector<std::uint8_t> Texture::EncodeToPng() const {
    std::vector<std::uint8_t> topFirst = pixels();
    FlipRows(topFirst, width_, height_);
    return ScreenCapture::EncodePng(topFirst, width_, height_);
}

}  // namespace engine
