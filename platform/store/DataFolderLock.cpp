/*
 * Guards a data folder with flock on a lock file inside it, and clears out what interrupted writes
 * left there. Acquire opens the file, checks that it is a plain file with one name, locks it
 * without waiting and then writes the process id into it for a refused process to report. The
 * descriptor kept in fd is the lock itself: while it is open the folder is held, and
 * SweepLeftovers does its work only then.
 */
#include "platform/store/DataFolderLock.h"

#include "platform/engine/Log.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/FileSystem.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>

namespace engine {

namespace {

constexpr std::string_view tag = "DataFolderLock";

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
    // Only digits are passed on, so "123\n" gives "123" and any other content gives an empty text
    // rather than ending up in the message.
    return id.find_first_not_of("0123456789") == std::string_view::npos ? std::string(id) : std::string();
}

// A lock file we may write: our own plain file, not a second name of another.
bool IsOwnPlainFile(int fd) {
    struct stat info {};
    // Asks the open descriptor, not the path, so the answer is about the very file that will be
    // written. A link count of 2 means the same file has another name elsewhere.
    return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1;
}

std::string LinkRefusal(const std::string& path) {
    return path + " is a link to another file; it is not followed. Remove it and start again";
}

bool IsLeftover(const std::filesystem::directory_entry& entry) {
    std::error_code ec;
    // Looks at the entry itself, so a link counts even when its target is gone; folders are left
    // alone whatever their name.
    const std::filesystem::file_status status = entry.symlink_status(ec);
    if (ec || !(std::filesystem::is_regular_file(status) || std::filesystem::is_symlink(status))) return false;
    const std::string name = entry.path().filename().string();
    return name.ends_with(".part") || AtomicFile::IsTemporary(name);
}

}  // namespace

DataFolderLock::~DataFolderLock() { Release(); }

bool DataFolderLock::Acquire(const std::string& folder, std::string* error) {
    // Lets go of any earlier folder first, so a failed Acquire leaves this object holding nothing.
    Release();
    busy = false;
    const std::string path = folder + "/" + FileName;
    const int file = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, FileSystem::FileMode);
    // With O_NOFOLLOW, open answers ELOOP when the last name is a symbolic link.
    if (file < 0 && errno == ELOOP) return Fail(error, LinkRefusal(path));
    if (file < 0) return Fail(error, "cannot open " + path + ": " + std::strerror(errno));
    if (!IsOwnPlainFile(file)) {
        ::close(file);
        return Fail(error, LinkRefusal(path));
    }
    // flock belongs to the open file: a kill -9 drops it with the process.
    while (::flock(file, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        const bool taken = errno == EWOULDBLOCK;
        // Taken before HolderOf and close, which may overwrite errno.
        const std::string why = std::strerror(errno);
        const std::string holder = taken ? HolderOf(file) : std::string();
        ::close(file);
        busy = taken;
        if (!taken) return Fail(error, "cannot lock " + path + ": " + why);
        return Fail(error, "the data folder " + folder + " is in use by another game" +
                               (holder.empty() ? std::string() : " (process " + holder + ")"));
    }
    const std::string id = std::to_string(::getpid()) + "\n";
    // Done only once the lock is held, so a refused process never wipes the holder's id. Emptied
    // first, as "99\n" written over "12345\n" would otherwise leave "99\n45\n".
    if (::ftruncate(file, 0) != 0 || ::pwrite(file, id.data(), id.size(), 0) != static_cast<ssize_t>(id.size())) {
        // The lock holds without the id; only the message loses it.
    }
    fd = file;
    folderPath = folder;
    return true;
}

// May be called repeatedly. The lock file itself stays in the folder for the next Acquire.
void DataFolderLock::Release() {
    if (fd < 0) return;
    ::flock(fd, LOCK_UN);
    ::close(fd);
    fd = -1;
}

int DataFolderLock::SweepLeftovers() const {
    // Without the lock, the temporaries found could belong to another game that is still writing
    // them.
    if (fd < 0) return 0;
    int removed = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folderPath, ec), end; !ec && it != end; it.increment(ec)) {
        if (!IsLeftover(*it)) continue;
        std::error_code gone;
        // remove() takes a link away itself, not what it names.
        if (std::filesystem::remove(it->path(), gone)) ++removed;
        else Log::WarningF(tag, "cannot remove the left-over {}: {}", it->path().string(), gone.message());
    }
    if (removed > 0)
        Log::InfoF(tag, "removed {} left-over temporaries of interrupted writes from {}", removed, folderPath);
    return removed;
}

}  // namespace engine
