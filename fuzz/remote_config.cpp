// Remote configuration text comes from outside: it must never crash the parser.
#include "services/RemoteConfigParser.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    (void)RemoteConfigParser::Parse(std::string_view(reinterpret_cast<const char*>(data), size), &error);
    return 0;
}
