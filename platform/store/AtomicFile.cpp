#include "platform/store/AtomicFile.h"

#include "platform/store/FileSystem.h"

#include <fcntl.h>
#include <unistd.h>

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
void SyncParentDirectory(const std::string& path) {
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (parent.empty()) {
        parent = ".";
    }
    const int fd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Made afresh, never opened through what already holds the name: a link
// planted there would have the write land wherever it points.
int CreateTemporary(std::string& tmp, const std::string& path) {
    for (int attempt = 0;; ++attempt) {
        tmp = AtomicFile::TemporaryName(path);
        const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        // A name taken by an earlier process of the same id: the next one.
        if (fd >= 0 || errno != EEXIST || attempt == maxNameAttempts) return fd;
    }
}

bool WriteTemporary(const std::string& path, std::string& tmp, std::string_view bytes, bool durable,
                    std::string* error) {
    const int fd = CreateTemporary(tmp, path);
    if (fd < 0) {
        return Fail(error, ErrnoText("cannot create", tmp));
    }
    std::string failure;
    if (!WriteAllBytes(fd, bytes)) {
        failure = ErrnoText("cannot write", tmp);
    } else if (durable && ::fsync(fd) != 0) {
        failure = ErrnoText("cannot flush", tmp);
    }
    if (::close(fd) != 0 && failure.empty()) {
        failure = ErrnoText("cannot close", tmp);
    }
    if (failure.empty()) {
        return true;
    }
    std::remove(tmp.c_str());
    return Fail(error, std::move(failure));
}

bool Replace(const std::string& path, std::string_view bytes, bool durable, std::string* error) {
    if (path.empty()) {
        return Fail(error, "empty path");
    }
    std::string tmp;
    if (!WriteTemporary(path, tmp, bytes, durable, error)) {
        return false;
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        const std::string text = ErrnoText("cannot replace", path);
        std::remove(tmp.c_str());
        return Fail(error, text);
    }
    if (durable) SyncParentDirectory(path);
    return true;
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

bool AtomicFile::WriteCache(const std::string& path, std::string_view bytes, std::string* error) {
    return Replace(path, bytes, false, error);
}

std::optional<std::string> AtomicFile::Read(const std::string& path, std::size_t maxBytes,
                                            std::string* error) {
    return FileSystem::ReadAll(path, maxBytes, error);
}

}  // namespace engine
