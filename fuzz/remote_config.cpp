// Remote configuration text comes from outside: the document and every value
// read from it must never crash the parsers, and what they accept must fit
// the caps and the types they promise.
#include "InputLength.h"
#include "services/RemoteConfigParser.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    AllowInputsUpTo(sdk::RemoteConfigDocument::MaxBytes, argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto document = sdk::RemoteConfigDocument::Parse(text, &error);
    if (document) {
        if (document->values.size() > sdk::RemoteConfigDocument::MaxKeys) __builtin_trap();
        for (const auto& [key, value] : document->values) {
            if (!sdk::RemoteConfigDocument::IsValidKey(key)) __builtin_trap();
            if (value.size() > sdk::RemoteConfigDocument::MaxValueBytes) __builtin_trap();
        }
    }
    // The whole input as one value's text.
    if (const auto fraction = RemoteConfigParser::ParseFraction(text); fraction && (!std::isfinite(*fraction) || *fraction < 0))
        __builtin_trap();
    (void)RemoteConfigParser::ParseWhole(text);
    return 0;
}
