// Writes the built-in ball catalogue, <resources>/tuning/ball_datas.json,
// from the plans in tools/content/BallPlan.h, in the format the game reads.
// Deterministic: the same plans give the same bytes.
#include "core/BallDatasFile.h"
#include "tools/content/BallPlan.h"

#include <filesystem>
#include <fstream>
#include <iostream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_balls <resources folder>\n";
        return 2;
    }
    const std::filesystem::path path = std::filesystem::path(argv[1]) / BallDatasFile::Path;
    const std::string text = BallDatasFile::ToText(content::BallCatalogue());
    // What the game will read back, or nothing is written.
    std::string error;
    if (BallDatasFile::FromText(text, &error).size() != content::BallPlans().size()) {
        std::cerr << "make_balls: the catalogue does not read back: " << error << "\n";
        return 1;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) {
        std::cerr << "make_balls: cannot write " << path << "\n";
        return 1;
    }
    std::cout << path.string() << ": " << content::BallPlans().size() << " balls\n";
    return 0;
}
