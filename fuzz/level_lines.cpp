// Cached downloads and the player's local level files are read from disk
// line by line before the level reader sees them: any bytes in such a file
// must give lines or a message, the lines a map or a message, and a map
// read this way must write a file that reads again.
#include "InputLength.h"
#include "LevelSong.h"
#include "level/LevelGenerate.h"
#include "level/LevelGenerateExtention.h"
#include "level/LevelMap.h"
#include "platform/engine/Log.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

std::string folder;

void RemoveFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    AllowInputsUpTo(LevelGenerate::MaxTextBytes, argc, argv);
    engine::Log::SetConsole(false);
    std::string pattern = (std::filesystem::temp_directory_path() / "fuzz-level-lines-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    folder = pattern;
    std::atexit(RemoveFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = folder + "/level.csv";
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                   static_cast<std::streamsize>(size));
    const std::optional<std::vector<std::string>> lines = LevelGenerate::LoadStringFile(path);
    if (!lines) return 0;
    std::unique_ptr<LevelMap> map;
    std::string error;
    if (!LevelGenerateExtention::TryParse(*lines, map, LevelSong(), &error)) return 0;
    const std::string written = LevelGenerateExtention::GetLevelString(*map, true, LevelSong());
    std::unique_ptr<LevelMap> again;
    if (!LevelGenerateExtention::TryParse(written, again, LevelSong(), &error)) __builtin_trap();
    return 0;
}
