/*
 * Appends JSON records to a file, one compact line each, and reads them back. Append serialises
 * the record, has a full file moved aside, then opens, writes and closes the file for that record
 * alone, so nothing is held open between calls. The dump escapes line breaks inside strings, which
 * lets Read split on the newline byte.
 */
#include "platform/sdk/JsonLines.h"

#include "platform/engine/Log.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/FileSystem.h"
#include "platform/store/JsonBytes.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>
#include <utility>

namespace sdk {
namespace {

constexpr const char* Tag = "JsonLines";

}  // namespace

JsonLines::JsonLines(std::string path, std::size_t maxBytes) : path_(std::move(path)), maxBytes_(maxBytes) {}

// Counts the line about to be added: with a limit of 100 and a file of 90 bytes, 20 more move the
// file, 10 more do not. An empty file stays, so a record larger than the limit is still written.
void JsonLines::RotateIfFull(std::size_t adding) const {
    const auto size = engine::FileSystem::Size(path_);
    if (!size || *size + adding <= maxBytes_ || *size == 0) return;
    if (!engine::FileSystem::Rename(path_, path_ + ".1")) {
        engine::Log::WarningF(Tag, "could not move the full {} aside; appending to it", path_);
    }
}

bool JsonLines::Append(const nlohmann::json& record) const {
    // Replace, not throw, on text that is not UTF-8: a record is never lost over one bad name.
    std::string line = record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    line += '\n';
    // Has to come before the open: a descriptor follows a renamed file, and the record would land
    // in the one moved aside.
    RotateIfFull(line.size());
    // O_APPEND puts the write at the current end of the file; O_NOFOLLOW makes the open fail when
    // the path itself is a symbolic link.
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC,
                            engine::FileSystem::FileMode);
    if (fd < 0) {
        engine::Log::ErrorF(Tag, "cannot open {}: {}", path_, std::strerror(errno));
        return false;
    }
    const ssize_t written = ::write(fd, line.data(), line.size());
    // Kept before close, which may overwrite errno.
    const int writeErrno = errno;
    ::close(fd);
    if (written != static_cast<ssize_t>(line.size())) {
        engine::Log::ErrorF(Tag, "record not written whole to {}: {}", path_,
                            written < 0 ? std::strerror(writeErrno) : "short write");
        return false;
    }
    return true;
}

std::vector<nlohmann::json> JsonLines::Read() const { return Read(path_); }

std::vector<nlohmann::json> JsonLines::Read(const std::string& path) {
    std::vector<nlohmann::json> records;
    if (!engine::FileSystem::Exists(path)) return records;
    std::string error;
    const auto bytes = engine::AtomicFile::Read(path, MaxReadBytes, &error);
    if (!bytes) {
        engine::Log::ErrorF(Tag, "cannot read {}: {}", path, error);
        return records;
    }
    std::size_t broken = 0;
    std::string firstBroken;
    // The lines are views into bytes, which must stay alive and unchanged through the loop.
    std::string_view rest = *bytes;
    for (std::size_t number = 1; !rest.empty(); ++number) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        std::string why;
        auto parsed = engine::JsonBytes::Parse(line, MaxReadBytes, &why);
        // A last line without its newline is still kept if it parses.
        if (!parsed.is_discarded()) {
            records.push_back(std::move(parsed));
            continue;
        }
        // A kill mid-append cuts the last line: expected, not worth a word.
        if (end == std::string_view::npos || line.empty()) continue;
        // Only the first reason is kept, so a badly damaged file costs one warning. The number
        // starts at 1 and counts blank and good lines too.
        if (broken++ == 0) firstBroken = fmt::format("line {}: {}", number, why);
    }
    if (broken > 0) engine::Log::WarningF(Tag, "{}: {} broken records skipped ({})", path, broken, firstBroken);
    return records;
}

}  // namespace sdk
