/*
 * Opens libcurl at run time through one shared LazyApi, which fills a CurlApi table with the
 * functions found by symbol name.
 */
#include "platform/net/CurlLibrary.h"

#include "platform/engine/LazyLibrary.h"

#include <utility>

namespace engine {
namespace {

constexpr std::string_view tag = "WebRequest";

// Returns an empty string on success, or a phrase giving the reason. Missing symbols end the
// binding before globalInit is called through the table.
std::string Bind(void* handle, CurlApi& api) {
    std::string missing;
#define GAME_CURL_FIND(field, symbol) LazyLibrary::Find(handle, #symbol, api.field, missing);
    GAME_CURL_FUNCTIONS(GAME_CURL_FIND)
#undef GAME_CURL_FIND
    if (!missing.empty()) return "lacks " + missing;
    if (api.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) return "did not start";
    return {};
}

LazyApi<CurlApi>& Library() {
    static LazyApi<CurlApi> library(tag, "network library", CurlLibrary::defaultSoname, Bind);
    return library;
}

}  // namespace

std::shared_ptr<const CurlApi> CurlLibrary::Get(std::string& error) {
    return Library().Get(error);
}

void CurlLibrary::SetSoname(std::string soname) {
    Library().SetSoname(std::move(soname));
}

std::string CurlLibrary::soname() {
    return Library().soname();
}

}  // namespace engine
