// Paints one thumbnail per built-in stage into <resources>/tracks/<id>.png:
// a sky gradient in the song's colours, a five-lane road running into the
// distance and the ball on it.
#include "tools/content/StagePlan.h"

#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Side of the square picture in pixels. Pixel works in fractions of it, so another value rescales
// the scene without moving anything in it.
constexpr int Size = 192;

struct Rgb {
    float r, g, b;
};

// Filled by position, so the order of the fields matters. Besides ending the sky, bottom also
// tints the lane lines and the ground beside the road.
struct Palette {
    Rgb top, bottom, road, ball;
};

// Gives a at t = 0 and b at t = 1. It does not clamp t; the callers keep it within that range.
Rgb Mix(const Rgb& a, const Rgb& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// One palette per stage, in stage-list order.
const std::array<Palette, 6> Palettes = {{
    {{1.00f, 0.62f, 0.30f}, {0.98f, 0.88f, 0.55f}, {0.30f, 0.22f, 0.35f}, {1.00f, 1.00f, 1.00f}},
    {{0.10f, 0.04f, 0.25f}, {0.85f, 0.15f, 0.60f}, {0.05f, 0.05f, 0.12f}, {0.30f, 0.95f, 1.00f}},
    {{0.15f, 0.12f, 0.35f}, {0.95f, 0.55f, 0.35f}, {0.25f, 0.15f, 0.12f}, {1.00f, 0.85f, 0.40f}},
    {{0.05f, 0.30f, 0.55f}, {0.40f, 0.85f, 0.90f}, {0.05f, 0.15f, 0.30f}, {1.00f, 1.00f, 0.85f}},
    {{0.20f, 0.45f, 0.25f}, {0.85f, 0.90f, 0.55f}, {0.30f, 0.25f, 0.15f}, {0.95f, 0.40f, 0.35f}},
    {{0.02f, 0.02f, 0.10f}, {0.25f, 0.10f, 0.45f}, {0.10f, 0.10f, 0.20f}, {1.00f, 0.95f, 0.30f}},
}};

// Layers are applied back to front: sky, then road or ground below the horizon, then the ball with
// its halo over both.
Rgb Pixel(const Palette& palette, int x, int y) {
    // Sampling at pixel centres keeps the picture symmetric: columns 95 and 96 lie equally far
    // from u = 0.5.
    const float u = (static_cast<float>(x) + 0.5f) / Size;
    const float v = (static_cast<float>(y) + 0.5f) / Size;
    const float horizon = 0.45f;
    Rgb colour = Mix(palette.top, palette.bottom, std::min(v / horizon, 1.0f));
    if (v > horizon) {
        // The road narrows towards the horizon; lane lines split it in five.
        const float depth = (v - horizon) / (1.0f - horizon);
        // Half the road's width grows from 0.05 at the horizon to 0.5 at the bottom, where it
        // fills the picture. It never reaches zero, so the division below is sound.
        const float halfWidth = 0.05f + 0.45f * depth;
        const float across = (u - 0.5f) / halfWidth;
        if (std::abs(across) <= 1.0f) {
            // Runs from 0 at the left edge to 5 at the right, with whole numbers on the lane
            // borders; the centre gives 2.5, the middle lane.
            const float lane = (across + 1.0f) * 2.5f;
            const bool line = std::abs(lane - std::round(lane)) < 0.04f + 0.02f * (1.0f - depth);
            // The reciprocal packs the bands closer towards the horizon, and 0.05 bounds it at 20
            // there. Depth 0.7 gives 1.33, a stripe; depth 0.5 gives 1.82, none.
            const bool stripe = std::fmod(1.0f / (depth + 0.05f), 1.0f) < 0.5f;
            colour = Mix(palette.road, palette.bottom, line ? 0.8f : stripe ? 0.12f : 0.0f);
        } else {
            colour = Mix(palette.bottom, palette.road, 0.35f + 0.3f * depth);
        }
    }
    const float dx = u - 0.5f;
    const float dy = v - 0.72f;
    const float distance = std::sqrt(dx * dx + dy * dy);
    if (distance < 0.09f) {
        // y grows downwards, so the upper left gets shade 1 and the lower right 0.5; the centre
        // gets 0.75, which the next line turns into 0.875 of the ball's colour.
        const float shade = 1.0f - 0.5f * std::clamp((dx + dy + 0.09f) / 0.18f, 0.0f, 1.0f);
        colour = Mix({0, 0, 0}, palette.ball, 0.5f + 0.5f * shade);
    } else if (distance < 0.13f) {
        // The halo fades from 35% at the ball's rim to nothing at 0.13.
        colour = Mix(colour, palette.ball, 0.35f * (0.13f - distance) / 0.04f);
    }
    return colour;
}

// Three bytes a pixel, rows from the top without padding, which is the Size * 3 stride main passes
// to the PNG writer.
std::vector<unsigned char> Paint(const Palette& palette) {
    std::vector<unsigned char> image;
    image.reserve(Size * Size * 3);
    for (int y = 0; y < Size; ++y) {
        for (int x = 0; x < Size; ++x) {
            const Rgb c = Pixel(palette, x, y);
            for (const float channel : {c.r, c.g, c.b}) {
                // Clamping first keeps the rounded value within a byte; 0.62 becomes 158.
                image.push_back(static_cast<unsigned char>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f)));
            }
        }
    }
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_thumbs <resources dir>\n";
        return 2;
    }
    const fs::path tracks = fs::path(argv[1]) / "tracks";
    fs::create_directories(tracks);
    const auto plans = content::StagePlans();
    bool ok = true;
    for (std::size_t i = 0; i < plans.size(); ++i) {
        // Palettes pair with plans by position, so reordering the plans recolours the stages. A
        // seventh plan would reuse the first palette.
        const auto image = Paint(Palettes[i % Palettes.size()]);
        const std::string path = (tracks / (plans[i].id + ".png")).string();
        // stb returns 0 on failure; the loop still goes on to the other stages.
        if (stbi_write_png(path.c_str(), Size, Size, 3, image.data(), Size * 3) == 0) {
            std::cerr << "make_thumbs: cannot write " << path << "\n";
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
