#include "platform/store/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

namespace engine {

namespace {

bool Fail(std::string* error, std::string text) {
    if (error != nullptr) *error = std::move(text);
    return false;
}

// The holder's process id, for the message; empty when unreadable.
std::string HolderOf(int fd) {
    char text[32] = {};
    const ssize_t n = ::pread(fd, text, sizeof(text) - 1, 0);
    if (n <= 0) return {};
    std::string_view id(text, static_cast<std::size_t>(n));
    while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.remove_suffix(1);
    return id.find_first_not_of("0123456789") == std::string_view::npos ? std::string(id) : std::string();
}

}  // namespace

DataFolderLock::~DataFolderLock() { Release(); }

bool DataFolderLock::Acquire(const std::string& folder, std::string* error) {
    Release();
    busy = false;
    const std::string path = folder + "/" + FileName;
    const int file = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (file < 0) return Fail(error, "cannot open " + path + ": " + std::strerror(errno));
    // flock belongs to the open file: a kill -9 drops it with the process.
    while (::flock(file, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        const bool taken = errno == EWOULDBLOCK;
        const std::string why = std::strerror(errno);
        const std::string holder = taken ? HolderOf(file) : std::string();
        ::close(file);
        busy = taken;
        if (!taken) return Fail(error, "cannot lock " + path + ": " + why);
        return Fail(error, "the data folder " + folder + " is in use by another game" +
                               (holder.empty() ? std::string() : " (process " + holder + ")"));
    }
    const std::string id = std::to_string(::getpid()) + "\n";
    if (::ftruncate(file, 0) != 0 || ::pwrite(file, id.data(), id.size(), 0) != static_cast<ssize_t>(id.size())) {
        // The lock holds without the id; only the message loses it.
    }
    fd = file;
    return true;
}

void DataFolderLock::Release() {
    if (fd < 0) return;
    ::flock(fd, LOCK_UN);
    ::close(fd);
    fd = -1;
}

}  // namespace engine
