// Paints the interface art into <resources>/ui/: white rounded shapes with
// soft edges that the game tints with its theme colours and draws sliced,
// and beside them sprites.csv, the table of each picture's size and
// nine-slice borders, which the game reads to slice each shape where its
// corners end.
//   panel.png   rounded panel
//   button.png  pill button
//   bar.png     thin rounded bar
//   frame.png   rounded outline
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Distance from a point to a rounded rectangle's edge, negative inside.
float RoundedBox(float x, float y, float w, float h, float r) {
    const float qx = std::abs(x - w * 0.5f) - (w * 0.5f - r);
    const float qy = std::abs(y - h * 0.5f) - (h * 0.5f - r);
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - r;
}

struct Shape {
    std::string name;
    int width, height;
    float radius;
    float ring;  // 0 for filled
    float shade;  // darkening toward the bottom, 0..1
};

bool Paint(const fs::path& folder, const Shape& s) {
    std::vector<unsigned char> rgba(static_cast<std::size_t>(s.width) * s.height * 4, 255);
    for (int y = 0; y < s.height; ++y) {
        for (int x = 0; x < s.width; ++x) {
            const float d = RoundedBox(x + 0.5f, y + 0.5f, static_cast<float>(s.width), static_cast<float>(s.height), s.radius);
            float coverage = std::clamp(0.5f - d, 0.0f, 1.0f);
            if (s.ring > 0.0f) coverage *= std::clamp(0.5f + d + s.ring, 0.0f, 1.0f);
            const float light = 1.0f - s.shade * static_cast<float>(y) / static_cast<float>(s.height);
            unsigned char* p = &rgba[(static_cast<std::size_t>(y) * s.width + x) * 4];
            p[0] = p[1] = p[2] = static_cast<unsigned char>(std::lround(255.0f * light));
            p[3] = static_cast<unsigned char>(std::lround(255.0f * coverage));
        }
    }
    const fs::path file = folder / (s.name + ".png");
    if (!stbi_write_png(file.string().c_str(), s.width, s.height, 4, rgba.data(), s.width * 4)) {
        std::cerr << "make_ui_art: cannot write " << file << "\n";
        return false;
    }
    std::cout << file.string() << "\n";
    return true;
}

// A corner's curve ends `radius` pixels from each edge: what lies further in
// is straight and stretches without showing.
int Border(const Shape& s) { return static_cast<int>(std::ceil(s.radius)); }

// The layout the game's sprite table reads: a header, then one line a picture.
bool WriteTable(const fs::path& folder, const std::vector<Shape>& shapes) {
    const fs::path file = folder / "sprites.csv";
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << "name,file,width,height,left,bottom,right,top\n";
    for (const Shape& s : shapes) {
        const int b = Border(s);
        out << s.name << ',' << s.name << ".png," << s.width << ',' << s.height << ',' << b << ',' << b << ',' << b
            << ',' << b << '\n';
    }
    out.close();
    if (!out) {
        std::cerr << "make_ui_art: cannot write " << file << "\n";
        return false;
    }
    std::cout << file.string() << "\n";
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: make_ui_art <resources folder>\n";
        return 2;
    }
    const fs::path resources = argv[1];
    const fs::path folder = resources / "ui";
    std::error_code error;
    fs::create_directories(folder, error);
    const std::vector<Shape> shapes = {
        {"panel", 128, 128, 36.0f, 0.0f, 0.0f},
        {"button", 128, 96, 46.0f, 0.0f, 0.18f},
        {"bar", 64, 32, 15.0f, 0.0f, 0.0f},
        {"frame", 128, 128, 36.0f, 5.0f, 0.0f},
    };
    bool ok = true;
    for (const Shape& s : shapes) ok = Paint(folder, s) && ok;
    ok = WriteTable(folder, shapes) && ok;
    return ok ? 0 : 1;
}
