#include "platform/net/CurlLibrary.h"

#include "platform/engine/LazyLibrary.h"

#include <utility>

namespace engine {
namespace {

constexpr std::string_view tag = "WebRequest";

std::string Bind(void* handle, CurlApi& api) {
    std::string missing;
    LazyLibrary::Find(handle, "curl_global_init", api.globalInit, missing);
    LazyLibrary::Find(handle, "curl_easy_init", api.easyInit, missing);
    LazyLibrary::Find(handle, "curl_easy_cleanup", api.easyCleanup, missing);
    LazyLibrary::Find(handle, "curl_easy_setopt", api.easySetopt, missing);
    LazyLibrary::Find(handle, "curl_easy_getinfo", api.easyGetinfo, missing);
    LazyLibrary::Find(handle, "curl_easy_escape", api.easyEscape, missing);
    LazyLibrary::Find(handle, "curl_easy_strerror", api.easyStrerror, missing);
    LazyLibrary::Find(handle, "curl_free", api.free, missing);
    LazyLibrary::Find(handle, "curl_slist_append", api.slistAppend, missing);
    LazyLibrary::Find(handle, "curl_slist_free_all", api.slistFreeAll, missing);
    LazyLibrary::Find(handle, "curl_multi_init", api.multiInit, missing);
    LazyLibrary::Find(handle, "curl_multi_cleanup", api.multiCleanup, missing);
    LazyLibrary::Find(handle, "curl_multi_add_handle", api.multiAddHandle, missing);
    LazyLibrary::Find(handle, "curl_multi_remove_handle", api.multiRemoveHandle, missing);
    LazyLibrary::Find(handle, "curl_multi_perform", api.multiPerform, missing);
    LazyLibrary::Find(handle, "curl_multi_poll", api.multiPoll, missing);
    LazyLibrary::Find(handle, "curl_multi_wakeup", api.multiWakeup, missing);
    LazyLibrary::Find(handle, "curl_multi_info_read", api.multiInfoRead, missing);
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
