// The preferences file lives in the player's data folder, where anything can
// land in it: opening it must never crash, a file it cannot read is set
// aside, and whatever it kept must write and read back.
#include "InputLength.h"
#include "platform/engine/Log.h"
#include "platform/store/Preferences.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {
std::string folder;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    AllowInputsUpTo(engine::Preferences::maxFileBytes, argc, argv);
    engine::Log::SetConsole(false);
    // Memory-backed when there is one: every run writes and flushes the file.
    std::error_code code;
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm", code) ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path();
    folder = (base / ("fuzz_prefs_" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(folder);
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = folder + "/prefs.json";
    std::error_code ignored;
    std::filesystem::remove(path + ".corrupt", ignored);
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                  static_cast<std::streamsize>(size));
    const bool opened = engine::Preferences::Open(path);
    if (!opened && std::filesystem::exists(path)) __builtin_trap();  // an unreadable file goes aside
    (void)engine::Preferences::GetInt("latency", 0);
    (void)engine::Preferences::GetFloat("latency", 0.0f);
    (void)engine::Preferences::GetString("latency", "");
    if (!engine::Preferences::Save() || !engine::Preferences::Open(path)) __builtin_trap();
    engine::Preferences::Reset();
    return 0;
}
