/*
 * Derives a stage's name, id and description from the file name in a song's path, and copies a
 * song so that the target ends up whole or is removed. The naming half is pure text work: LastPart
 * and BaseName cut the path, and the public methods trim or replace in what is left. The copy half
 * opens both files, lets CopyOpened move and flush the bytes, then closes the target and unlinks
 * it after a failure. System errors travel in errno until CopyFailed or ReadFailed turns them into
 * a result. SyncFolder is a separate step for the caller.
 */
#include "content/FileUtils.h"

#include "core/LevelMode.h"
#include "core/TrackData.h"
#include "platform/store/FileSystem.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::string_view kSpaces = " \t\r\n\v\f";

std::string Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kSpaces);
    // Text of nothing but spaces ends here. Past this line a last non-space character must exist,
    // so last needs no check.
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(kSpaces);
    return std::string(text.substr(first, last - first + 1));
}

std::string_view LastPart(std::string_view pathOrUrl) {
    const std::size_t slash = pathOrUrl.rfind('/');
    // A path ending in "/" has an empty last part, which BaseName then answers with nullopt.
    return slash == std::string_view::npos ? pathOrUrl : pathOrUrl.substr(slash + 1);
}

// The last part's text before its first ".", untrimmed; nullopt without a ".".
std::optional<std::string> BaseName(std::string_view pathOrUrl) {
    // Looking for the dot only in the last part keeps a folder such as "v1.2/" from cutting the
    // name. The first dot counts, so "a.b.mp3" gives "a".
    const std::string_view last = LastPart(pathOrUrl);
    const std::size_t dot = last.find('.');
    if (dot == std::string_view::npos) return std::nullopt;
    return std::string(last.substr(0, dot));
}

// Builds a new string rather than replacing in place: g++ 12 at -O2 warns
// falsely (-Wrestrict) about std::string::replace here.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    // An empty from would be found at start again and again without moving on, and the loop would
    // not end.
    if (from.empty()) return;
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, start)) {
        // With "a-b-c" and "-" to "_", the passes append "a_" and "b_", and the tail adds "c". The
        // search runs on in the old text, so inserted text is never matched again.
        out.append(text, start, at - start);
        out.append(to);
        start = at + from.size();
    }
    out.append(text, start, std::string::npos);
    text = std::move(out);
}

constexpr std::size_t CopyChunk = 256 * 1024;

// What the disk answers when it takes no more bytes: full, over quota, or
// over the process's file size limit.
bool IsNoSpace(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

FileUtils::CopyResult CopyFailed(int error, const std::string& what) {
    return {IsNoSpace(error) ? FileUtils::CopyEnd::NoSpace : FileUtils::CopyEnd::Failed,
            fmt::format("{}: {}", what, std::strerror(error))};
}

FileUtils::CopyResult ReadFailed(int error, const std::string& what) {
    return {FileUtils::CopyEnd::Unreadable, fmt::format("{}: {}", what, std::strerror(error))};
}

// Closes the descriptor once, whichever way the copy leaves.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
    // The descriptor is forgotten even when close reports an error: Linux has released the number
    // by then, and a second close in the destructor could hit a file opened since.
    int Close() {
        const int result = ::close(fd);
        fd = -1;
        return result;
    }
};

// Writes all of bytes, a short write being followed by the rest: the disk
// that filled up answers the next write with its error.
bool WriteAll(int fd, const char* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t wrote = ::write(fd, bytes, count);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            // A write that returns 0 sets no errno, so one is put in for CopyFailed to read; the
            // copy then ends as NoSpace.
            if (wrote == 0) errno = ENOSPC;
            return false;
        }
        bytes += wrote;
        count -= static_cast<std::size_t>(wrote);
    }
    return true;
}

FileUtils::CopyResult CopyOpened(int in, int out, const std::string& source, const std::string& target) {
    std::vector<char> buffer(CopyChunk);
    for (;;) {
        // The buffer holds 256 * 1024 = 262144 bytes, so a 600000-byte song typically arrives as
        // 262144, 262144 and 75712 bytes, then 0 for the end.
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return ReadFailed(errno, "cannot read " + source);
        if (got == 0) break;
        if (!WriteAll(out, buffer.data(), static_cast<std::size_t>(got)))
            return CopyFailed(errno, "cannot write " + target);
    }
    // A copy that is not on the disk yet may still fail for want of space.
    if (::fsync(out) != 0) return CopyFailed(errno, "cannot write " + target);
    return {FileUtils::CopyEnd::Copied, {}};
}

}  // namespace

std::string FileUtils::GetNameByPath(std::string_view pathOrUrl) {
    if (pathOrUrl.empty()) return {};
    const std::optional<std::string> base = BaseName(pathOrUrl);
    return base ? Trim(*base) : std::string();
}

std::string FileUtils::GetIdByPath(std::string_view pathOrUrl) {
    if (pathOrUrl.empty()) return {};
    std::optional<std::string> base = BaseName(pathOrUrl);
    if (!base) return {};
    // The longest pattern goes first: "A - B" becomes "A_B", while replacing "-" and " " on their
    // own would give "A___B".
    ReplaceAll(*base, " - ", "_");
    ReplaceAll(*base, "-", "_");
    ReplaceAll(*base, " ", "_");
    return Trim(*base);
}

std::string FileUtils::PlainName(std::string_view text) {
    // Works on bytes, one "_" for each byte not kept, so a two-byte UTF-8 letter gives "__".
    // Different texts can therefore share one plain name.
    std::string plain(text.substr(0, maxPlainName));
    for (char& c : plain) {
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!kept) c = '_';
    }
    return plain;
}

Velora::Data::StageData& FileUtils::UpdateInfo(Velora::Data::StageData& stageData, const std::string& pathOrUrlMp3,
                                               const std::string& pathOrUrlMid) {
    if (pathOrUrlMp3.empty()) return stageData;
    const std::string_view last = LastPart(pathOrUrlMp3);
    const std::string base = Trim(BaseName(pathOrUrlMp3).value_or(std::string()));
    // "Artist - Song - Live.mp3" gives the name "Artist", the description "Live" and the id
    // "Artist_Song_Live". The dash is looked for in the whole last part, so "Song.v-1.mp3" comes
    // here too with a base of just "Song", which then serves as name and description. Without a
    // dash the old description stays.
    if (last.find('-') != std::string_view::npos) {
        const std::size_t lastDash = base.rfind('-');
        stageData.name = Trim(std::string_view(base).substr(0, base.find('-')));
        stageData.description = Trim(lastDash == std::string::npos ? base : base.substr(lastDash + 1));
    } else {
        stageData.name = base;
    }
    stageData.id = GetIdByPath(pathOrUrlMp3);
    auto track = std::make_shared<Velora::Data::TrackData>(LevelMode::Easy);
    track->urlMp3 = pathOrUrlMp3;
    if (!pathOrUrlMid.empty()) track->urlMid = pathOrUrlMid;
    // Replaces whatever tracks the stage had before.
    stageData.trackDatas = {track};
    return stageData;
}

FileUtils::CopyResult FileUtils::CopyToNewFile(const std::string& source, const std::string& target) {
    // The source is opened first, so that an unreadable song leaves no empty target behind.
    Descriptor in{::open(source.c_str(), O_RDONLY | O_CLOEXEC)};
    if (in.fd < 0) return ReadFailed(errno, "cannot open " + source);
    Descriptor out{::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, engine::FileSystem::FileMode)};
    // Returns without unlinking: with O_EXCL this also fails when the name is already taken, and
    // that file isn't this copy's to remove.
    if (out.fd < 0) return CopyFailed(errno, "cannot make " + target);
    CopyResult result = CopyOpened(in.fd, out.fd, source, target);
    // Closed by hand because close can still report a failed write, which the destructor would
    // drop. An earlier error is kept, being nearer the cause.
    if (out.Close() != 0 && result.end == CopyEnd::Copied) result = CopyFailed(errno, "cannot write " + target);
    // Nothing half copied stays: it would pass for the song.
    if (result.end != CopyEnd::Copied) ::unlink(target.c_str());
    return result;
}

bool FileUtils::SyncFolder(const std::string& folder) {
    Descriptor dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    // A rename lives in the folder's own data, so it is the folder that has to be flushed.
    return dir.fd >= 0 && ::fsync(dir.fd) == 0;
}
