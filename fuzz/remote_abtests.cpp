// The A/B test list arrives inside remote configuration text.
#include "services/ABTestModel.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    (void)ABTestsConfig::Parse(std::string_view(reinterpret_cast<const char*>(data), size), &error);
    return 0;
}
