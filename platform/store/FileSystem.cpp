/*
 * Wraps file access so that failures come back as false, an empty optional or an empty list, with
 * a reason in error where one is taken. The two readers check the size against the caller's cap
 * before they allocate; ReadAll follows links, while ReadPlainFile refuses a link as the last
 * name. DeleteInside resolves root and target to real paths and compares them before it removes
 * anything. No state is kept between calls, so each answer describes the disk only at that moment.
 */
#include "platform/store/FileSystem.h"

#include "platform/engine/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace engine {

namespace fs = std::filesystem;

namespace {

// Returns the empty optional so that readers can fail in one statement; the bool methods use it
// only to set the text.
std::optional<std::string> Fail(std::string* error, std::string text) {
    if (error != nullptr) {
        *error = std::move(text);
    }
    return std::nullopt;
}

// Plain ASCII ranges, so the answer does not depend on the locale and every byte of a non-ASCII
// letter is refused.
bool IsSafeFileNameChar(char c) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool digit = c >= '0' && c <= '9';
    return letter || digit || c == '_' || c == '-' || c == '.';
}

// Resolves symlinks and ".." so that a path cannot name something outside root
// by spelling alone.
std::optional<fs::path> Resolve(const fs::path& path) {
    std::error_code ec;
    // The weak form also accepts a path whose last parts do not exist yet: the existing part is
    // resolved, the rest only normalised.
    fs::path resolved = fs::weakly_canonical(fs::absolute(path, ec), ec);
    if (ec) {
        return std::nullopt;
    }
    return resolved;
}

// The entry a path names, its folder resolved but not its last name: a link
// there is the entry itself. "." and ".." name the folder they lead to.
std::optional<fs::path> Entry(fs::path path) {
    // "saves/" has an empty last name; its parent path is "saves", which names the entry meant.
    if (!path.has_filename()) path = path.parent_path();
    const fs::path name = path.filename();
    if (name.empty() || name == "." || name == "..") return Resolve(path);
    const std::optional<fs::path> folder = Resolve(path.parent_path());
    if (!folder) return std::nullopt;
    // For a link "old" inside the folder this gives the folder's path plus "old", not the link's
    // target, so a delete takes the link.
    return *folder / name;
}

// Compares whole path elements, not characters: "/data/saves" is not inside "/data/save", though
// the text begins alike. Both paths must be resolved beforehand, as a ".." would be compared like
// any other name.
bool LiesStrictlyInside(const fs::path& root, const fs::path& candidate) {
    auto rootIt = root.begin();
    auto candIt = candidate.begin();
    for (; rootIt != root.end(); ++rootIt, ++candIt) {
        // A trailing separator shows up as an empty last element.
        if (rootIt->empty() && std::next(rootIt) == root.end()) {
            break;
        }
        if (candIt == candidate.end() || *rootIt != *candIt) {
            return false;
        }
    }
    // Something must remain after the root's elements, so the root itself does not count as
    // inside.
    return candIt != candidate.end() && !candIt->empty();
}

}  // namespace

bool FileSystem::Exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

bool FileSystem::IsDirectory(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

bool FileSystem::CreateDirectories(const std::string& path, std::string* error) {
    std::error_code ec;
    fs::path made;
    // Level by level, so that every folder made gets the mode at its birth.
    for (const fs::path& part : fs::path(path)) {
        // For "/a/b" the steps are "/", "/a" and "/a/b". mkdir fails on those that exist, which is
        // fine as long as they are folders; their mode stays as it was.
        made /= part;
        if (::mkdir(made.c_str(), FolderMode) == 0) continue;
        // Kept at once, because the folder check that follows may change errno.
        const int why = errno;
        if (fs::is_directory(made, ec)) continue;
        Fail(error, "cannot make " + made.string() + ": " + std::strerror(why));
        return false;
    }
    // Also catches an empty path, for which the loop makes no step at all.
    if (fs::is_directory(path, ec)) return true;
    Fail(error, path + " is not a folder");
    return false;
}

std::optional<std::uint64_t> FileSystem::Size(const std::string& path) {
    std::error_code ec;
    // Follows links, so a link to a file gives that file's size; a folder, a pipe or a missing
    // name gives none.
    if (!fs::is_regular_file(path, ec)) {
        return std::nullopt;
    }
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(size);
}

std::optional<std::string> FileSystem::ReadAll(const std::string& path, std::size_t maxBytes,
                                               std::string* error) {
    const std::optional<std::uint64_t> size = Size(path);
    if (!size) {
        return Fail(error, "no such file: " + path);
    }
    if (*size > maxBytes) {
        return Fail(error, fmt::format("{} is {} bytes, more than the {} allowed", path, *size, maxBytes));
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return Fail(error, "cannot open " + path);
    }
    // Read one byte past the cap so a file that grew since the size check is caught.
    std::string bytes(static_cast<std::size_t>(*size) + 1, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Reaching the end is expected, as one byte more than the size is asked for; it sets the eof
    // and fail bits. Only bad() tells of a real read error.
    if (in.bad()) {
        return Fail(error, "cannot read " + path);
    }
    // Cuts off the spare byte and whatever a file that shrank meanwhile did not fill.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (bytes.size() > maxBytes) {
        return Fail(error, fmt::format("{} grew past the {} bytes allowed", path, maxBytes));
    }
    return bytes;
}

std::optional<std::string> FileSystem::ReadPlainFile(const std::string& path, std::size_t maxBytes,
                                                     std::string* error) {
    // Non-blocking: a pipe planted under the name must not hang the game.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == ELOOP) return Fail(error, path + " is a link, not a file");
    if (fd < 0) return Fail(error, "cannot open " + path + ": " + std::strerror(errno));
    struct stat info {};
    // Stays empty in every refused case, so all branches meet at the one close below.
    std::optional<std::string> bytes;
    // Checks the descriptor already open, so the file judged is the file read, even if the name is
    // given to another one meanwhile.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        Fail(error, path + " is not a regular file");
    } else if (static_cast<std::uint64_t>(info.st_size) > maxBytes) {
        Fail(error, fmt::format("{} is {} bytes, more than the {} allowed", path, info.st_size, maxBytes));
    } else {
        // One byte past the size, so that a file that grew since is caught.
        std::string read(static_cast<std::size_t>(info.st_size) + 1, '\0');
        std::size_t done = 0;
        int failure = 0;
        // One read may return less than asked. The loop ends at the end of the file (n is 0), on
        // an error or with a full buffer; an interrupted call leaves n at -1 and failure at 0 and
        // is tried again.
        for (ssize_t n = 1; n != 0 && failure == 0 && done < read.size();) {
            n = ::read(fd, read.data() + done, read.size() - done);
            if (n > 0) done += static_cast<std::size_t>(n);
            else if (n < 0 && errno != EINTR) failure = errno;
        }
        read.resize(done);
        // For a size of 10 the buffer holds 11 bytes: an 11th byte read means the file grew. A
        // file that shrank is returned at its shorter length.
        if (failure != 0) Fail(error, "cannot read " + path + ": " + std::strerror(failure));
        else if (done > static_cast<std::size_t>(info.st_size)) Fail(error, path + " grew while it was read");
        else bytes = std::move(read);
    }
    ::close(fd);
    return bytes;
}

bool FileSystem::IsLink(const std::string& path) {
    std::error_code ec;
    // Asks about the name itself; a missing one is simply not a link.
    return fs::is_symlink(fs::symlink_status(path, ec));
}

bool FileSystem::Rename(const std::string& from, const std::string& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    return !ec;
}

// Tries "save", then "save.1", "save.2" and so on. The name is only found, not reserved: nothing
// is created under it.
std::string FileSystem::FreeName(const std::string& base) {
    // A dangling link holds its name too.
    const auto taken = [](const std::string& name) {
        std::error_code ec;
        return fs::exists(fs::symlink_status(name, ec));
    };
    if (!taken(base)) return base;
    for (int n = 1;; ++n) {
        std::string name = base + "." + std::to_string(n);
        if (!taken(name)) return name;
    }
}

std::vector<std::string> FileSystem::List(const std::string& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    // Lists one level, folders and links included. A folder that cannot be opened gives an empty
    // list, and an error midway ends it early with the names found so far.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        names.push_back(it->path().filename().string());
    }
    // Directory order is unspecified; sorting gives callers the same order each time.
    std::sort(names.begin(), names.end());
    return names;
}

bool FileSystem::DeleteInside(const std::string& root, const std::string& path) {
    if (root.empty() || path.empty()) {
        return false;
    }
    const std::optional<fs::path> resolvedRoot = Resolve(root);
    // Joining an absolute path drops root altogether, so the check below decides on the place
    // really meant. A path of "." leads to root itself and is refused.
    const std::optional<fs::path> target = Entry(fs::path(root) / path);
    if (!resolvedRoot || !target || !LiesStrictlyInside(*resolvedRoot, *target)) {
        Log::WarningF("FileSystem", "refusing to delete {} outside {}", path, root);
        return false;
    }
    std::error_code ec;
    // remove_all takes a link away itself and never follows one inside a tree.
    const std::uintmax_t removed = fs::remove_all(*target, ec);
    if (ec) {
        Log::WarningF("FileSystem", "cannot delete {}: {}", target->string(), ec.message());
        return false;
    }
    // False as well when there was nothing under that name.
    return removed > 0;
}

// Refuses rather than repairs: "my save" gives an empty text because of the blank, not "my_save".
// Callers must treat empty as refusal.
std::string FileSystem::SanitizeFileName(std::string_view name) {
    const bool safeChars = std::all_of(name.begin(), name.end(), IsSafeFileNameChar);
    // Any ".." is refused, even inside "a..b"; single dots as in "a.b" pass.
    const bool special = name == "." || name.find("..") != std::string_view::npos;
    if (name.empty() || name.size() > maxFileNameLength || !safeChars || special) {
        return {};
    }
    return std::string(name);
}

}  // namespace engine
