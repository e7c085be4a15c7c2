// The scheduled notifications are read back from a file in the data folder.
#include "platform/engine/Log.h"
#include "platform/engine/Paths.h"
#include "platform/sdk/NotificationFile.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = engine::Paths::temporaryPath() + "/fuzz-notifications.json";
    engine::Log::SetConsole(false);
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                   static_cast<std::streamsize>(size));
    sdk::NotificationFile file(path);
    (void)file.Scheduled();
    file.Resume();
    return 0;
}
