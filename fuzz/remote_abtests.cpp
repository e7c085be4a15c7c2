// The A/B test list arrives inside remote configuration text; a stored
// choice and a song-list payload are read with the same rules.
#include "InputLength.h"
#include "services/ABTestModel.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    AllowInputsUpTo(ABTestsConfig::MaxBytes, argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    (void)ABTestsConfig::Parse(text, &error);
    (void)ABTestModel::FromJson(text, &error);
    (void)ABGamemodeSonglist::Parse(text, &error);
    return 0;
}
