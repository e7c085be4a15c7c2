#include "content/SongLength.h"

#include "content/FileExtend.h"
#include "content/LoadGameContent.h"
#include "content/ResourceFinder.h"
#include "platform/audio/Mp3Frames.h"
#include "platform/engine/Log.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <string_view>
#include <system_error>

namespace {

namespace fs = std::filesystem;

bool IsFile(const std::string& path) {
    std::error_code code;
    return !path.empty() && fs::is_regular_file(path, code);
}

// The containers the decoder opens besides MP3. Each states its own length,
// and its samples are no MP3 frames: searching them for frames costs a walk
// over their first bytes and could read a chance match as a shorter song.
bool OtherContainer(std::ifstream& in) {
    static constexpr std::array<std::string_view, 6> magics = {"RIFF", "RIFX", "RF64", "OggS", "fLaC", "FORM"};
    std::array<char, 4> head{};
    in.read(head.data(), head.size());
    if (in.gcount() != static_cast<std::streamsize>(head.size())) return false;
    const std::string_view read(head.data(), head.size());
    return std::find(magics.begin(), magics.end(), read) != magics.end();
}

// What the MP3 frames in the file play, walked header by header without
// decoding; nothing for a file that is no MP3.
std::optional<double> Mp3Seconds(const std::string& file) {
    std::error_code code;
    const std::uint64_t size = fs::file_size(file, code);
    if (code) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in || OtherContainer(in)) return std::nullopt;
    const engine::Mp3Frames::Read read = [&in](std::uint64_t offset, std::span<std::uint8_t> out) {
        in.clear();
        in.seekg(static_cast<std::streamoff>(offset));
        in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size()));
        return static_cast<std::size_t>(std::max<std::streamsize>(0, in.gcount()));
    };
    std::optional<engine::Mp3Frames> frames = engine::Mp3Frames::Scan(read, size);
    if (frames && frames->hasLengthHeader && frames->begin + 1 < size) {
        // The walk stops at a length header, which states the length instead
        // of counting it: the frames are walked again from the next one.
        const std::uint64_t skip = frames->begin + 1;
        const engine::Mp3Frames::Read after = [&read, skip](std::uint64_t offset, std::span<std::uint8_t> out) {
            return read(offset + skip, out);
        };
        frames = engine::Mp3Frames::Scan(after, size - skip);
    }
    if (!frames || frames->hasLengthHeader || frames->sampleRate <= 0) return std::nullopt;
    return static_cast<double>(frames->frames) * frames->samplesPerFrame / frames->sampleRate;
}

// The packaged file the music loader takes for a track's fileId and urlMp3,
// or "" when it takes none.
std::string PackagedFile(const std::string& fileId, const std::string& urlMp3) {
    if (urlMp3.empty()) return ResourceFinder::Find("tracks/" + fileId, ResourceKind::Audio);
    // Web addresses and paths are not packaged, nor is a resource name the cache holds a copy of.
    if (urlMp3.find("http") != std::string::npos || urlMp3.find('/') != std::string::npos) return {};
    if (IsFile(FileExtend::FileNameToPath(urlMp3 + ".mp3"))) return {};
    return ResourceFinder::Find("tracks/" + urlMp3, ResourceKind::Audio);
}

// The seconds the clip is heard: its length, or less when its file holds
// fewer MP3 frames than its header stated.
double Heard(const engine::AudioClip& clip, const std::string& file) {
    const double length = clip.length();
    if (!IsFile(file)) return length;
    const std::optional<double> mp3 = Mp3Seconds(file);
    return mp3 ? std::min(length, *mp3) : length;
}

double LastNote(const NoteList& notes) {
    double last = 0.0;
    for (const NoteDataPtr& note : notes)
        if (note) last = std::max(last, static_cast<double>(note->atTime));
    return last;
}

// Why a song heard for `heard` seconds cannot carry the notes, or "".
std::string TooShort(double heard, const NoteList& notes, const std::string& song) {
    // The run goes on past the last note.
    const double needed = LastNote(notes) + LoadGameContent::SongEndMargin;
    if (heard + SongLength::Tolerance >= needed) return {};
    return fmt::format("The song {} is cut short: it lasts {:.1f} s, but its notes and the level's end need {:.1f} s",
                       song, heard, needed);
}

}  // namespace

std::string SongLength::Check(const engine::AudioClip& clip, const std::string& fileId, const std::string& urlMp3,
                              const NoteList& notes) {
    const std::string packaged = PackagedFile(fileId, urlMp3);
    const double heard = Heard(clip, packaged);
    const std::string song = urlMp3.empty() ? fileId : urlMp3;
    std::string tooShort = TooShort(heard, notes, song);
    if (!tooShort.empty())
        engine::Log::ErrorF("SongLength", "The song {} lasts {:.1f} s, but its notes run to {:.1f} s",
                            packaged.empty() ? song : packaged, heard, LastNote(notes));
    return tooShort;
}
