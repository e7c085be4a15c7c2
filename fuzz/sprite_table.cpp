// Feeds arbitrary text to the interface art table reader. Any crash, leak
// or undefined behaviour is a finding, and so is an entry the reader let
// through that the interface could not slice.
#include "InputLength.h"
#include "platform/engine/Log.h"
#include "ui/SpriteTable.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    AllowInputsUpTo(SpriteTable::MaxBytes, argc, argv);
    engine::Log::SetConsole(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const SpriteTable table = SpriteTable::Parse(text);
    if (table.entries().size() > SpriteTable::MaxEntries) __builtin_trap();
    for (const SpriteTable::Entry& entry : table.entries()) {
        if (entry.name.empty() || entry.file.empty() || entry.file.find('/') != std::string::npos) __builtin_trap();
        if (entry.width < 1 || entry.height < 1 || entry.width > SpriteTable::MaxSide) __builtin_trap();
        if (entry.border.x + entry.border.z > static_cast<float>(entry.width)) __builtin_trap();
        if (entry.border.y + entry.border.w > static_cast<float>(entry.height)) __builtin_trap();
        if (table.Find(entry.name) != &entry) __builtin_trap();
    }
    return 0;
}
