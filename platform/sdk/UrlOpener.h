#pragma once
// Opens web and mail addresses with the system. Headless and in tests it
// records each address (opened(), and opened_urls.jsonl in the data folder)
// instead; the desktop hands it to its opener program ("xdg-open") as one
// argument, never through a shell. Only http, https and mailto addresses
// are opened, so a text that starts like an option or names a local
// program is refused.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sdk {

class UrlOpener {
public:
    static constexpr std::size_t MaxUrlBytes = 32u << 10;

    // False, with the reason in `error`, for a refused address.
    static bool Open(const std::string& url, std::string* error = nullptr);
    // Empty when the address may be opened, else why not.
    static std::string Refusal(std::string_view url);
    // The opener program; empty keeps only the record.
    static void UseProgram(std::string program);
    static const std::vector<std::string>& opened();
    static std::string RecordPath();
    static void Reset();
};

}  // namespace sdk
