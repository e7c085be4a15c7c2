// Feeds arbitrary bytes to the language file reader, which must answer
// without throwing whatever the bytes are.
#include "InputLength.h"
#include "platform/engine/Log.h"
#include "services/LocalizedManager.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    AllowInputsUpTo(LocalizedManager::maxFileBytes, argc, argv);
    engine::Log::SetConsole(false);  // rejected inputs are the common case
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    LocalizedManager::Table table;
    LocalizedManager::ParseTable(std::string_view(reinterpret_cast<const char*>(data), size), table);
    return 0;
}
