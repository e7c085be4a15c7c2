// Builds the level file of a MIDI file as the game builds a stage that has
// none: level_from_midi [--resources DIR] IN.mid OUT.csv. The same input
// always writes the same bytes, from whatever folder it is run.
#include "content/MidiHelper.h"
#include "level/LevelFromMidi.h"
#include "level/LevelGenerateExtention.h"
#include "level/LevelMaths.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Paths.h"
#include "platform/media/MidiFile.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

bool ReadFile(const char* path, std::vector<std::uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // One byte past the cap is enough for the reader to refuse the file.
    bytes.resize(engine::MidiFile::MaxBytes + 1);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string_view(argv[1]) == "--resources") {
        engine::Paths::SetResourcesPath(argv[2]);
        argv += 2;
        argc -= 2;
    }
    if (argc != 3) {
        std::fputs("usage: level_from_midi [--resources DIR] IN.mid OUT.csv\n", stderr);
        return 1;
    }
    engine::Log::SetMinLevel(engine::LogLevel::Error);
    // The tuning of the game's resources ($VELORA_RESOURCES, else the ones
    // found next to this program), never of the working folder.
    if (!LevelMaths::LoadConfigs(LevelMaths::DefaultConfigsPath())) {
        std::fprintf(stderr, "level_from_midi: cannot read the level tuning: %s\n", LevelMaths::configsError.c_str());
        return 1;
    }
    // The note reader keeps its notes and tempo on its scene object, as in the game.
    engine::GameObject::Create("MidiHelper")->AddComponent<MidiHelper>();
    std::vector<std::uint8_t> bytes;
    if (!ReadFile(argv[1], bytes)) {
        std::fprintf(stderr, "level_from_midi: cannot read %s\n", argv[1]);
        return 1;
    }
    // Seeded by the file id and shaped by the mode it names, as a stage is in play.
    const std::string fileId = std::filesystem::path(argv[1]).stem().string();
    std::string text;
    std::string error;
    if (!LevelFromMidi::Build(bytes, LevelFromMidi::SeedFromFileId(fileId), text, error,
                              LevelFromMidi::ModeFromFileId(fileId))) {
        std::fprintf(stderr, "level_from_midi: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    if (!LevelGenerateExtention::SaveStringToFile(text, argv[2])) {
        std::fprintf(stderr, "level_from_midi: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
