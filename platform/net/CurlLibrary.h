#pragma once
// libcurl, opened on the first http(s) request instead of at start: most runs
// fetch nothing, and the library with what it pulls in is most of the dynamic
// linking a process would otherwise pay before main().
#include <curl/curl.h>

#include <memory>
#include <string>

namespace engine {

// The few functions the net layer calls, as (field, symbol), looked up once
// the library is open: the table and its binder are both made from this list.
#define GAME_CURL_FUNCTIONS(X) \
    X(globalInit, curl_global_init) \
    X(easyInit, curl_easy_init) \
    X(easyCleanup, curl_easy_cleanup) \
    X(easySetopt, curl_easy_setopt) \
    X(easyGetinfo, curl_easy_getinfo) \
    X(easyEscape, curl_easy_escape) \
    X(easyStrerror, curl_easy_strerror) \
    X(free, curl_free) \
    X(slistAppend, curl_slist_append) \
    X(slistFreeAll, curl_slist_free_all) \
    X(multiInit, curl_multi_init) \
    X(multiCleanup, curl_multi_cleanup) \
    X(multiAddHandle, curl_multi_add_handle) \
    X(multiRemoveHandle, curl_multi_remove_handle) \
    X(multiPerform, curl_multi_perform) \
    X(multiPoll, curl_multi_poll) \
    X(multiWakeup, curl_multi_wakeup) \
    X(multiInfoRead, curl_multi_info_read)

struct CurlApi {
#define GAME_CURL_FIELD(field, symbol) decltype(&::symbol) field = nullptr;
    GAME_CURL_FUNCTIONS(GAME_CURL_FIELD)
#undef GAME_CURL_FIELD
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
