#pragma once
// A shared library opened on its first use instead of at start: most runs
// never need it, and a library with what it pulls in costs every start its
// loading and relocations. A library that cannot be opened fails only the
// feature asking for it, with one log line naming it.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace engine {

class LazyLibrary {
public:
    // Looks the functions up in the opened handle and answers the table, or
    // null with `problem` saying what went wrong ("lacks sf_open").
    using Bind = std::function<std::shared_ptr<const void>(void* handle, std::string& problem)>;

    // `kind` names the library in messages ("network library").
    LazyLibrary(std::string_view tag, std::string kind, std::string soname, Bind bind);

    // The table, opened and bound on the first call; null with `error` saying
    // why (logged once per library name). Any thread.
    std::shared_ptr<const void> Get(std::string& error);
    // The library file asked for from the next Get on; one already open stays
    // loaded for whoever holds its table.
    void SetSoname(std::string soname);
    std::string soname() const;

    // A module of the program's own: next to the program (a build tree),
    // else in ../lib/velora from it (an installed game); when neither holds
    // it, the first, so that errors name a real path.
    static std::string FindModule(const std::string& fileName);

    // Fills `slot` with the function `name`; the first one missing is kept.
    template <typename Function>
    static void Find(void* handle, const char* name, Function& slot, std::string& missing) {
        slot = reinterpret_cast<Function>(Symbol(handle, name));
        if (slot == nullptr && missing.empty()) missing = name;
    }

private:
    static void* Symbol(void* handle, const char* name);
    void Open();

    const std::string_view tag_;
    const std::string kind_;
    const Bind bind_;
    mutable std::mutex lock_;
    std::string soname_;
    bool tried_ = false;
    std::shared_ptr<const void> table_;
    std::string error_;
};

// A LazyLibrary whose table is an `Api` struct of function pointers.
template <typename Api>
class LazyApi {
public:
    using Binder = std::function<std::string(void* handle, Api& api)>;

    // `bind` fills the table and answers what is missing or failed, empty when all is well.
    LazyApi(std::string_view tag, std::string kind, std::string soname, Binder bind)
        : library_(tag, std::move(kind), std::move(soname),
                   [bind = std::move(bind)](void* handle, std::string& problem) -> std::shared_ptr<const void> {
                       auto api = std::make_shared<Api>();
                       problem = bind(handle, *api);
                       if (!problem.empty()) return nullptr;
                       return api;
                   }) {}

    std::shared_ptr<const Api> Get(std::string& error) {
        return std::static_pointer_cast<const Api>(library_.Get(error));
    }
    void SetSoname(std::string soname) { library_.SetSoname(std::move(soname)); }
    std::string soname() const { return library_.soname(); }

private:
    LazyLibrary library_;
};

}  // namespace engine
