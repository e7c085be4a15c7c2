// The scheduled notifications are read back from a file in the data folder:
// any bytes there must read as a schedule or as an empty one (written back
// in its place), and what was read must read again the same.
#include "InputLength.h"
#include "platform/engine/Log.h"
#include "platform/engine/WallClock.h"
#include "platform/sdk/NotificationFile.h"

#include <cstddef>
#include <cstdint>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// A folder of this run's own: a file in a folder that does not exist reads
// as no file at all, and the reader would never see a byte.
std::string folder;

void RemoveFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    AllowInputsUpTo(sdk::NotificationFile::MaxFileBytes, argc, argv);
    engine::Log::SetConsole(false);
    // A still clock, between the seeds' two fire times: what is due stays the
    // same between the reads of one input.
    engine::WallClock::Set(engine::WallClock::TimePoint(std::chrono::seconds(1766232000)));
    // Memory-backed when there is one: a read that fails writes the file anew, flushed.
    std::error_code code;
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", code)
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    std::string pattern = (base / "fuzz-notifications-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    folder = pattern;
    std::atexit(RemoveFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = folder + "/notifications.json";
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                   static_cast<std::streamsize>(size));
    sdk::NotificationFile file(path);
    const auto scheduled = file.Scheduled();
    if (scheduled.size() > sdk::NotificationFile::MaxScheduled) __builtin_trap();
    file.Resume();
    const auto again = sdk::NotificationFile(path).Scheduled();
    if (again.size() != scheduled.size()) __builtin_trap();
    for (std::size_t i = 0; i < again.size(); ++i)
        if (again[i].id != scheduled[i].id || again[i].fireTime != scheduled[i].fireTime) __builtin_trap();
    return 0;
}
