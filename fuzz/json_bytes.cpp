// Feeds arbitrary bytes to the outside JSON reader, whose fast path for the
// game's own files must read exactly the value the general parser reads, down
// to the kind of each number, and which may refuse what that parser reads
// only for nesting too deep.
#include "InputLength.h"
#include "platform/store/JsonBytes.h"
#include "platform/store/JsonKinds.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {
constexpr std::size_t MaxBytes = 1 << 16;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    AllowInputsUpTo(MaxBytes, argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const nlohmann::json read = engine::JsonBytes::Parse(text, MaxBytes, &error);
    if (read.is_discarded() && error.empty()) __builtin_trap();
    if (size > MaxBytes) return 0;
    const nlohmann::json general = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (read.is_discarded()) {
        if (!general.is_discarded() && !error.starts_with("nested more than")) __builtin_trap();
    } else if (general.is_discarded() || !engine::SameKinds(read, general)) {
        __builtin_trap();
    }
    return 0;
}
