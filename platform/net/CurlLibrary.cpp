#include "platform/net/CurlLibrary.h"

#include "platform/engine/Log.h"

#include <dlfcn.h>

#include <mutex>
#include <utility>

namespace engine {
namespace {

constexpr std::string_view tag = "WebRequest";

struct Loaded {
    std::string soname = CurlLibrary::defaultSoname;
    bool tried = false;
    std::shared_ptr<const CurlApi> api;
    std::string error;
};

std::mutex& Lock() {
    static std::mutex lock;
    return lock;
}

Loaded& State() {
    static Loaded state;
    return state;
}

template <typename Function>
bool Find(void* handle, const char* name, Function& slot, std::string& missing) {
    slot = reinterpret_cast<Function>(dlsym(handle, name));
    if (slot == nullptr && missing.empty()) missing = name;
    return slot != nullptr;
}

std::string LookUp(void* handle, CurlApi& api) {
    std::string missing;
    Find(handle, "curl_global_init", api.globalInit, missing);
    Find(handle, "curl_easy_init", api.easyInit, missing);
    Find(handle, "curl_easy_cleanup", api.easyCleanup, missing);
    Find(handle, "curl_easy_setopt", api.easySetopt, missing);
    Find(handle, "curl_easy_getinfo", api.easyGetinfo, missing);
    Find(handle, "curl_easy_escape", api.easyEscape, missing);
    Find(handle, "curl_easy_strerror", api.easyStrerror, missing);
    Find(handle, "curl_free", api.free, missing);
    Find(handle, "curl_slist_append", api.slistAppend, missing);
    Find(handle, "curl_slist_free_all", api.slistFreeAll, missing);
    Find(handle, "curl_multi_init", api.multiInit, missing);
    Find(handle, "curl_multi_cleanup", api.multiCleanup, missing);
    Find(handle, "curl_multi_add_handle", api.multiAddHandle, missing);
    Find(handle, "curl_multi_remove_handle", api.multiRemoveHandle, missing);
    Find(handle, "curl_multi_perform", api.multiPerform, missing);
    Find(handle, "curl_multi_poll", api.multiPoll, missing);
    Find(handle, "curl_multi_wakeup", api.multiWakeup, missing);
    Find(handle, "curl_multi_info_read", api.multiInfoRead, missing);
    return missing;
}

// The handle is never closed: a transfer on another thread may still hold
// the functions, and the library is wanted again by the next request.
void Open(Loaded& state) {
    state.tried = true;
    void* handle = dlopen(state.soname.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = dlerror();
        state.error = "The network library " + state.soname + " cannot be opened: " + (why ? why : "unknown error");
        return;
    }
    auto api = std::make_shared<CurlApi>();
    if (const std::string missing = LookUp(handle, *api); !missing.empty()) {
        state.error = "The network library " + state.soname + " lacks " + missing;
        return;
    }
    if (api->globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        state.error = "The network library " + state.soname + " did not start";
        return;
    }
    state.api = std::move(api);
}

}  // namespace

std::shared_ptr<const CurlApi> CurlLibrary::Get(std::string& error) {
    const std::lock_guard guard(Lock());
    Loaded& state = State();
    if (!state.tried) {
        Open(state);
        if (!state.api) Log::Error(tag, state.error);
    }
    error = state.error;
    return state.api;
}

void CurlLibrary::SetSoname(std::string soname) {
    const std::lock_guard guard(Lock());
    Loaded& state = State();
    if (state.soname == soname) return;
    state = Loaded{};
    state.soname = std::move(soname);
}

std::string CurlLibrary::soname() {
    const std::lock_guard guard(Lock());
    return State().soname;
}

}  // namespace engine
