// Feeds arbitrary bytes to the save reader. Any crash, leak or undefined
// behaviour is a finding, and so is a record that does not survive being
// written and read again unchanged.
#include "InputLength.h"
#include "content/SaveSerializer.h"
#include "platform/engine/Log.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    AllowInputsUpTo(SaveSerializer::maxFileBytes, argc, argv);
    engine::Log::SetConsole(false);  // rejected inputs are the common case
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto record = SaveSerializer::FromText(text);
    if (!record) return 0;
    const std::string written = SaveSerializer::ToText(*record);
    const auto again = SaveSerializer::FromText(written);
    if (!again || SaveSerializer::ToText(*again) != written) __builtin_trap();
    return 0;
}
