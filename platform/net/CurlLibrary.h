#pragma once
// libcurl, opened on the first http(s) request instead of at start: most runs
// fetch nothing, and the library with what it pulls in is most of the dynamic
// linking a process would otherwise pay before main().
#include <curl/curl.h>

#include <memory>
#include <string>

namespace engine {

// The few functions the net layer calls, looked up once the library is open.
struct CurlApi {
    decltype(&::curl_global_init) globalInit = nullptr;
    decltype(&::curl_easy_init) easyInit = nullptr;
    decltype(&::curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&::curl_easy_setopt) easySetopt = nullptr;
    decltype(&::curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&::curl_easy_escape) easyEscape = nullptr;
    decltype(&::curl_easy_strerror) easyStrerror = nullptr;
    decltype(&::curl_free) free = nullptr;
    decltype(&::curl_slist_append) slistAppend = nullptr;
    decltype(&::curl_slist_free_all) slistFreeAll = nullptr;
    decltype(&::curl_multi_init) multiInit = nullptr;
    decltype(&::curl_multi_cleanup) multiCleanup = nullptr;
    decltype(&::curl_multi_add_handle) multiAddHandle = nullptr;
    decltype(&::curl_multi_remove_handle) multiRemoveHandle = nullptr;
    decltype(&::curl_multi_perform) multiPerform = nullptr;
    decltype(&::curl_multi_poll) multiPoll = nullptr;
    decltype(&::curl_multi_wakeup) multiWakeup = nullptr;
    decltype(&::curl_multi_info_read) multiInfoRead = nullptr;
};

class CurlLibrary {
public:
    static constexpr const char* defaultSoname = "libcurl.so.4";

    // The opened and started library, or null with `error` saying why (logged
    // once per library name). Any thread.
    static std::shared_ptr<const CurlApi> Get(std::string& error);
    // The library file asked for from the next Get on; one already open stays
    // loaded for transfers that hold it.
    static void SetSoname(std::string soname);
    static std::string soname();
};

}  // namespace engine
