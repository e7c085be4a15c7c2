// The install referrer comes from outside twice: the store's query text, and
// the escaped JSON the referrer client makes of it. Neither may crash a read.
#include "InputLength.h"
#include "platform/sdk/InstallReferrer.h"
#include "platform/sdk/UrlEscape.h"
#include "services/UtmInfo.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string_view>

// Escaped, the referrer text takes up to three bytes a character.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    AllowInputsUpTo(3 * UtmInfo::MaxTextBytes, argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)UtmInfo::Parse(text);
    (void)UtmInfo::Parse(sdk::UrlEscape::Unescape(text));
    const nlohmann::json fields = sdk::InstallReferrer::ParseReferrer(text);
    (void)UtmInfo::Parse(fields.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    return 0;
}
