/*
 * Opens a shared library with dlopen on the first Get and keeps the outcome, a table or an error
 * text, until the soname changes. One mutex covers the attempt, its result and the soname, so
 * threads arriving during the first open wait for it and then share its table. The bind callback
 * runs under that lock and must not call Get on the same object.
 */
#include "platform/engine/LazyLibrary.h"

#include "platform/engine/Log.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>
#include <utility>

namespace engine {

std::string LazyLibrary::FindModule(const std::string& fileName) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path folder = fs::read_symlink("/proc/self/exe", error).parent_path();
    const fs::path beside = folder / fileName;
    // A program in /opt/game/bin looks in /opt/game/lib/velora, since normalizing removes the
    // "bin/.." pair.
    const fs::path installed = (folder / ".." / "lib" / "velora" / fileName).lexically_normal();
    if (!fs::exists(beside, error) && fs::exists(installed, error)) return installed.string();
    return beside.string();
}

LazyLibrary::LazyLibrary(std::string_view tag, std::string kind, std::string soname, Bind bind)
    : tag_(tag), kind_(std::move(kind)), bind_(std::move(bind)), soname_(std::move(soname)) {}

std::shared_ptr<const void> LazyLibrary::Get(std::string& error) {
    const std::lock_guard guard(lock_);
    // A failed attempt counts as tried too, so later calls return the stored error without another
    // dlopen or log line.
    if (!tried_) {
        Open();
        if (!table_) Log::Error(tag_, error_);
    }
    error = error_;
    return table_;
}

void LazyLibrary::SetSoname(std::string soname) {
    const std::lock_guard guard(lock_);
    // Setting the same name again keeps the earlier result, even a failed one.
    if (soname_ == soname) return;
    soname_ = std::move(soname);
    tried_ = false;
    table_.reset();
    error_.clear();
}

std::string LazyLibrary::soname() const {
    const std::lock_guard guard(lock_);
    return soname_;
}

void* LazyLibrary::Symbol(void* handle, const char* name) {
    return dlsym(handle, name);
}

// The handle is never closed: another thread may still hold the functions,
// and the library is wanted again by the next use.
void LazyLibrary::Open() {
    tried_ = true;
    void* handle = dlopen(soname_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        // Reading dlerror also clears it, so its answer is taken once and kept.
        const char* why = dlerror();
        error_ = "The " + kind_ + " " + soname_ + " cannot be opened: " + (why ? why : "unknown error");
        return;
    }
    std::string problem;
    table_ = bind_(handle, problem);
    if (!table_) error_ = "The " + kind_ + " " + soname_ + " " + (problem.empty() ? "cannot be used" : problem);
}

}  // namespace engine
