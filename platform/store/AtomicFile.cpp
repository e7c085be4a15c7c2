#include "platform/store/AtomicFile.h"

#include "platform/store/FileSystem.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace engine {

namespace {

constexpr int maxNameAttempts = 16;

bool Fail(std::string* error, std::string text) {
    if (error != nullptr) {
        *error = std::move(text);
    }
    return false;
}

std::string ErrnoText(std::string_view what, const std::string& path) {
    return std::string(what) + " " + path + ": " + std::strerror(errno);
}

bool WriteAllBytes(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// The rename itself only survives a power cut once the folder entry is on disk.
void SyncFolder(std::filesystem::path folder) {
    if (folder.empty()) {
        folder = ".";
    }
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

std::filesystem::path FolderOf(const std::string& path) { return std::filesystem::path(path).parent_path(); }

// Made afresh, never opened through what already holds the name: a link
// planted there would have the write land wherever it points. Owner-only
// from its birth, whatever the umask: the data folder holds ids and keys.
int CreateTemporary(std::string& tmp, const std::string& path) {
    for (int attempt = 0;; ++attempt) {
        tmp = AtomicFile::TemporaryName(path);
        const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, FileSystem::FileMode);
        // A name taken by an earlier process of the same id: the next one.
        if (fd >= 0 || errno != EEXIST || attempt == maxNameAttempts) return fd;
    }
}

// A temporary being written: its descriptor stays open until it is flushed.
struct Pending {
    std::string tmp;
    int fd = -1;
    std::string failure;
};

Pending StartTemporary(const std::string& path, std::string_view bytes) {
    Pending pending;
    if (path.empty()) {
        pending.failure = "empty path";
        return pending;
    }
    pending.fd = CreateTemporary(pending.tmp, path);
    if (pending.fd < 0) {
        pending.failure = ErrnoText("cannot create", pending.tmp);
    } else if (!WriteAllBytes(pending.fd, bytes)) {
        pending.failure = ErrnoText("cannot write", pending.tmp);
    }
    return pending;
}

// Closes the temporary, flushed first when durable; on failure it is removed.
bool FinishTemporary(Pending& pending, bool durable) {
    if (pending.fd < 0) return false;
    if (pending.failure.empty() && durable && ::fsync(pending.fd) != 0)
        pending.failure = ErrnoText("cannot flush", pending.tmp);
    if (::close(pending.fd) != 0 && pending.failure.empty()) pending.failure = ErrnoText("cannot close", pending.tmp);
    pending.fd = -1;
    if (!pending.failure.empty()) std::remove(pending.tmp.c_str());
    return pending.failure.empty();
}

bool Rename(Pending& pending, const std::string& path) {
    if (::rename(pending.tmp.c_str(), path.c_str()) == 0) return true;
    pending.failure = ErrnoText("cannot replace", path);
    std::remove(pending.tmp.c_str());
    return false;
}

bool Replace(const std::string& path, std::string_view bytes, bool durable, std::string* error) {
    Pending pending = StartTemporary(path, bytes);
    if (FinishTemporary(pending, durable) && Rename(pending, path)) {
        if (durable) SyncFolder(FolderOf(path));
        return true;
    }
    return Fail(error, std::move(pending.failure));
}

}  // namespace

std::string AtomicFile::TemporaryName(const std::string& path) {
    // Unique per process and write: two writers of one file never share a
    // temporary, so neither can rename the other's half-written bytes.
    static std::atomic<std::uint64_t> counter{0};
    return path + "." + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1) + 1) + ".tmp";
}

bool AtomicFile::IsTemporaryOf(std::string_view fileName, std::string_view baseName) {
    // The fixed name older builds used, or the unique form above.
    return fileName.size() >= baseName.size() + 4 && fileName.starts_with(baseName) && fileName.ends_with(".tmp") &&
           fileName[baseName.size()] == '.' &&
           (fileName.size() == baseName.size() + 4 ||
            fileName.find_first_not_of("0123456789-", baseName.size() + 1) == fileName.size() - 4);
}

bool AtomicFile::IsTemporary(std::string_view fileName) {
    // Only the unique "<base>.<pid>-<n>.tmp" form: a bare ".tmp" may be anyone's.
    if (!fileName.ends_with(".tmp")) return false;
    fileName.remove_suffix(4);
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return false;
    const std::string_view id = fileName.substr(dot + 1);
    const std::size_t dash = id.find('-');
    const auto digits = [](std::string_view part) {
        return !part.empty() && part.find_first_not_of("0123456789") == std::string_view::npos;
    };
    return dash != std::string_view::npos && digits(id.substr(0, dash)) && digits(id.substr(dash + 1));
}

bool AtomicFile::Write(const std::string& path, std::string_view bytes, std::string* error) {
    return Replace(path, bytes, true, error);
}

std::vector<std::string> AtomicFile::WriteAll(std::span<const Replacement> files) {
    std::vector<Pending> pending;
    pending.reserve(files.size());
    for (const Replacement& file : files) {
        pending.push_back(StartTemporary(file.path, file.bytes));
        // Starts the data on its way, so that the first flush's commit takes
        // the later files along and their own flushes find little left.
        if (pending.back().failure.empty()) ::sync_file_range(pending.back().fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    }
    std::vector<std::filesystem::path> folders;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!FinishTemporary(pending[i], true) || !Rename(pending[i], files[i].path)) continue;
        const std::filesystem::path folder = FolderOf(files[i].path);
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
    }
    for (const std::filesystem::path& folder : folders) SyncFolder(folder);
    std::vector<std::string> errors;
    errors.reserve(files.size());
    for (Pending& each : pending) errors.push_back(std::move(each.failure));
    return errors;
}

bool AtomicFile::WriteCache(const std::string& path, std::string_view bytes, std::string* error) {
    return Replace(path, bytes, false, error);
}

std::optional<std::string> AtomicFile::Read(const std::string& path, std::size_t maxBytes,
                                            std::string* error) {
    return FileSystem::ReadAll(path, maxBytes, error);
}

}  // namespace engine
