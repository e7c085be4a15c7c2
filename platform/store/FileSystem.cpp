#include "platform/store/FileSystem.h"

#include "platform/engine/Log.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace engine {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> Fail(std::string* error, std::string text) {
    if (error != nullptr) {
        *error = std::move(text);
    }
    return std::nullopt;
}

bool IsSafeFileNameChar(char c) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool digit = c >= '0' && c <= '9';
    return letter || digit || c == '_' || c == '-' || c == '.';
}

// Resolves symlinks and ".." so that a path cannot name something outside root
// by spelling alone.
std::optional<fs::path> Resolve(const fs::path& path) {
    std::error_code ec;
    fs::path resolved = fs::weakly_canonical(fs::absolute(path, ec), ec);
    if (ec) {
        return std::nullopt;
    }
    return resolved;
}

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

bool FileSystem::CreateDirectories(const std::string& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    return fs::is_directory(path, ec);
}

std::optional<std::uint64_t> FileSystem::Size(const std::string& path) {
    std::error_code ec;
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
    if (in.bad()) {
        return Fail(error, "cannot read " + path);
    }
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (bytes.size() > maxBytes) {
        return Fail(error, fmt::format("{} grew past the {} bytes allowed", path, maxBytes));
    }
    return bytes;
}

bool FileSystem::Rename(const std::string& from, const std::string& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    return !ec;
}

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
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool FileSystem::DeleteInside(const std::string& root, const std::string& path) {
    if (root.empty() || path.empty()) {
        return false;
    }
    const std::optional<fs::path> resolvedRoot = Resolve(root);
    const std::optional<fs::path> target = Resolve(fs::path(root) / path);
    if (!resolvedRoot || !target || !LiesStrictlyInside(*resolvedRoot, *target)) {
        Log::WarningF("FileSystem", "refusing to delete {} outside {}", path, root);
        return false;
    }
    std::error_code ec;
    const std::uintmax_t removed = fs::remove_all(*target, ec);
    if (ec) {
        Log::WarningF("FileSystem", "cannot delete {}: {}", target->string(), ec.message());
        return false;
    }
    return removed > 0;
}

std::string FileSystem::SanitizeFileName(std::string_view name) {
    const bool safeChars = std::all_of(name.begin(), name.end(), IsSafeFileNameChar);
    const bool special = name == "." || name.find("..") != std::string_view::npos;
    if (name.empty() || name.size() > maxFileNameLength || !safeChars || special) {
        return {};
    }
    return std::string(name);
}

}  // namespace engine
