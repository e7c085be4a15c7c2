// Paints the program's desktop icon into <resources>/icons/velora.png: a
// road of five lanes running into the distance on a night-blue tile, with
// the ball on the middle lane, drawn with soft edges at 256 x 256.
#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int size = 256;

struct Colour {
    float r, g, b;
};

Colour Mix(Colour a, Colour b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Distance to a rounded square's edge, negative inside.
float RoundedSquare(float x, float y, float half, float radius) {
    const float qx = std::abs(x) - (half - radius);
    const float qy = std::abs(y) - (half - radius);
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - radius;
}

// The road: five lanes between edges that meet at the horizon, each lane's
// tiles lit in turn so that the lanes read apart.
bool OnRoad(float x, float y, float& shade) {
    constexpr float horizon = 70.0f, bottom = 236.0f, nearHalf = 118.0f, farHalf = 14.0f;
    if (y < horizon || y > bottom) return false;
    const float depth = (y - horizon) / (bottom - horizon);
    const float half = farHalf + (nearHalf - farHalf) * depth;
    const float across = (x - size * 0.5f) / half;
    if (std::abs(across) > 1.0f) return false;
    const int lane = std::clamp(static_cast<int>((across + 1.0f) * 2.5f), 0, 4);
    const float laneEdge = std::abs(std::fmod((across + 1.0f) * 2.5f, 1.0f) - 0.5f);
    // Tiles shorten toward the horizon as the road does.
    const int row = static_cast<int>(std::sqrt(depth) * 9.0f);
    shade = laneEdge > 0.44f ? 0.25f : ((lane + row) % 2 == 0 ? 1.0f : 0.72f);
    return true;
}

void PaintPixel(int px, int py, unsigned char* out) {
    const Colour sky{0.06f, 0.08f, 0.20f}, glow{0.36f, 0.18f, 0.52f};
    const Colour tileLight{0.36f, 0.86f, 0.96f}, tileDark{0.10f, 0.30f, 0.52f};
    const Colour ball{1.0f, 0.78f, 0.26f}, ballShade{0.86f, 0.42f, 0.10f};
    const float x = px + 0.5f, y = py + 0.5f;
    const float edge = RoundedSquare(x - size * 0.5f, y - size * 0.5f, size * 0.5f - 4.0f, 44.0f);
    const float coverage = std::clamp(0.5f - edge, 0.0f, 1.0f);
    Colour colour = Mix(sky, glow, std::clamp((y - 20.0f) / 120.0f, 0.0f, 1.0f));
    float shade = 0.0f;
    if (OnRoad(x, y, shade)) colour = Mix(tileDark, tileLight, shade);
    // The ball stands on the near middle lane; light comes from the top left.
    const float bx = size * 0.5f, by = 168.0f, radius = 34.0f;
    const float d = std::hypot(x - bx, y - by);
    if (d < radius + 1.0f) {
        const float light = std::clamp(1.0f - std::hypot(x - (bx - 12.0f), y - (by - 12.0f)) / (radius * 1.6f), 0.0f, 1.0f);
        const Colour lit = Mix(ballShade, ball, light);
        colour = Mix(colour, lit, std::clamp(radius + 0.5f - d, 0.0f, 1.0f));
    }
    out[0] = static_cast<unsigned char>(std::lround(255.0f * std::clamp(colour.r, 0.0f, 1.0f)));
    out[1] = static_cast<unsigned char>(std::lround(255.0f * std::clamp(colour.g, 0.0f, 1.0f)));
    out[2] = static_cast<unsigned char>(std::lround(255.0f * std::clamp(colour.b, 0.0f, 1.0f)));
    out[3] = static_cast<unsigned char>(std::lround(255.0f * coverage));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_icon <resources folder>\n";
        return 2;
    }
    const fs::path folder = fs::path(argv[1]) / "icons";
    std::error_code error;
    fs::create_directories(folder, error);
    std::vector<unsigned char> rgba(static_cast<std::size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) PaintPixel(x, y, &rgba[(static_cast<std::size_t>(y) * size + x) * 4]);
    const fs::path file = folder / "velora.png";
    if (!stbi_write_png(file.string().c_str(), size, size, 4, rgba.data(), size * 4)) {
        std::cerr << "make_icon: cannot write " << file << "\n";
        return 1;
    }
    std::cout << file.string() << "\n";
    return 0;
}
