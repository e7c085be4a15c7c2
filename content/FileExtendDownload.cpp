/*
 * Sorts a cached file by the extension of its name and derives from that kind its size cap, its
 * time limits, its word in messages and the check of a finished body. KindOf makes the choice for
 * all four public methods, so they can't disagree about a name. CheckUnsized goes on to decode or
 * parse the file on disk, and takes the kind from the cache name because the path it reads ends in
 * ".part". The time limits are shared statics; nothing else is kept between calls.
 */
#include "content/FileExtendDownload.h"

#include "content/FileExtend.h"
#include "platform/audio/AudioDecoder.h"
#include "platform/media/ChartReader.h"
#include "platform/media/MidiFile.h"
#include "platform/store/FileSystem.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <vector>

namespace {

enum class Kind { Song, Notes, Chart, Other };

// The dot stays in the result: "Song.MP3" gives ".mp3", and a name without a dot gives "". The
// lambda takes unsigned char because std::tolower is undefined for negative values, which bytes
// above 127 can become as plain char.
std::string Extension(std::string_view fileName) {
    const std::size_t dot = fileName.rfind('.');
    std::string ext(dot == std::string_view::npos ? std::string_view() : fileName.substr(dot));
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

Kind KindOf(std::string_view fileName) {
    const std::string ext = Extension(fileName);
    if (ext == ".mp3" || ext == ".wav" || ext == ".ogg" || ext == ".flac") return Kind::Song;
    if (ext == ".mid") return Kind::Notes;
    if (ext == ".bin") return Kind::Chart;
    return Kind::Other;
}

std::string CheckSong(const std::string& path) {
    const engine::AudioDecodeResult decoded =
        engine::AudioDecoder::Decode(std::filesystem::path(path), "download check");
    if (!decoded.clip) return "the song does not decode: " + decoded.error;
    const double length = decoded.clip->length();
    // The length must be strictly above the minimum, so a clip of exactly MinClipLength is refused
    // too.
    if (decoded.clip->samples() == 0 || length <= FileExtend::MinClipLength)
        return fmt::format("the song decodes to {:.2f} s, not more than {} s", length, FileExtend::MinClipLength);
    return {};
}

template <class Parse>
std::string CheckWhole(const std::string& path, std::string_view what, Parse parse) {
    std::string error;
    // The cap is the one MaxBytes gives these kinds, 4 * 1024 * 1024 = 4194304 bytes, so download
    // and check work to the same number.
    const auto text = engine::FileSystem::ReadAll(path, FileExtendDownload::maxSmallFileBytes, &error);
    if (!text) return std::string(what) + " cannot be read: " + error;
    const std::vector<std::uint8_t> bytes(text->begin(), text->end());
    const std::string why = parse(bytes);
    return why.empty() ? std::string() : std::string(what) + " does not read whole: " + why;
}

}  // namespace

std::int64_t FileExtendDownload::MaxBytes(std::string_view fileName) {
    if (KindOf(fileName) == Kind::Song) return static_cast<std::int64_t>(engine::AudioDecoder::maxInputBytes);
    return maxSmallFileBytes;
}

FileExtendDownload::Limits FileExtendDownload::LimitsFor(std::string_view fileName) {
    // Returned by value: limits replaced later reach the next call, not a download that already
    // holds its copy.
    return KindOf(fileName) == Kind::Song ? songLimits : smallFileLimits;
}

std::string_view FileExtendDownload::KindName(std::string_view fileName) {
    switch (KindOf(fileName)) {
        case Kind::Song: return "song";
        case Kind::Notes: return "note file";
        case Kind::Chart: return "chart file";
        case Kind::Other: break;
    }
    return "file";
}

std::string FileExtendDownload::CheckUnsized(const std::string& partPath, std::string_view fileName) {
    switch (KindOf(fileName)) {
        case Kind::Song: return CheckSong(partPath);
        case Kind::Notes:
            return CheckWhole(partPath, "the note file", [](const std::vector<std::uint8_t>& bytes) {
                const auto parsed = engine::MidiFile::Parse(bytes);
                return parsed.Ok() ? std::string() : parsed.error;
            });
        case Kind::Chart:
            return CheckWhole(partPath, "the chart file", [](const std::vector<std::uint8_t>& bytes) {
                const auto parsed = engine::ChartReader::Parse(bytes);
                return parsed.Ok() ? std::string() : parsed.error;
            });
        case Kind::Other: break;
    }
    return {};
}
