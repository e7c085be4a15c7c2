#include "platform/audio/AudioDecoder.h"

#include "platform/audio/Mp3Frames.h"
#include "platform/audio/SndfileLibrary.h"
#include "platform/audio/TruncatedAudio.h"
#include "platform/engine/Log.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <limits>
#include <optional>
#include <string_view>
#include <system_error>

namespace engine {

namespace {

constexpr const char* tag = "Audio";
constexpr sf_count_t chunkFrames = 4096;
// Reserve no more than ten minutes up front: a lying header must not make us
// allocate for hours of audio that is not there.
constexpr sf_count_t maxReserveFrames = 48000 * 60 * 10;

using Bytes = std::shared_ptr<const std::vector<std::uint8_t>>;
using Progress = std::function<void(float)>;

// libsndfile reads the bytes in memory through these callbacks.
struct MemoryReader {
    std::span<const std::uint8_t> bytes;
    sf_count_t position = 0;

    static MemoryReader& Of(void* user) { return *static_cast<MemoryReader*>(user); }
    static sf_count_t Length(void* user) { return static_cast<sf_count_t>(Of(user).bytes.size()); }
    static sf_count_t Seek(sf_count_t offset, int whence, void* user) {
        MemoryReader& reader = Of(user);
        const auto size = static_cast<sf_count_t>(reader.bytes.size());
        const sf_count_t base = whence == SEEK_CUR ? reader.position : whence == SEEK_END ? size : 0;
        reader.position = std::clamp<sf_count_t>(base + offset, 0, size);
        return reader.position;
    }
    static sf_count_t Read(void* out, sf_count_t count, void* user) {
        MemoryReader& reader = Of(user);
        const sf_count_t left = static_cast<sf_count_t>(reader.bytes.size()) - reader.position;
        const sf_count_t n = std::clamp<sf_count_t>(count, 0, left);
        if (n > 0) {
            std::memcpy(out, reader.bytes.data() + reader.position, static_cast<std::size_t>(n));
            reader.position += n;
        }
        return n;
    }
    static sf_count_t Write(const void*, sf_count_t, void*) { return 0; }
    static sf_count_t Tell(void* user) { return Of(user).position; }
};

struct FileCloser {
    std::shared_ptr<const SndfileApi> sf;
    void operator()(SNDFILE* file) const { sf->close(file); }
};
using FileHandle = std::unique_ptr<SNDFILE, FileCloser>;

// What libsndfile reads of an MP3 without a length header: one made up from
// a walk over its frames, then those frames alone, without the tags around
// them. Without it the decoder guesses the length from the first frame and
// stops there, which cuts a variable-bitrate song short.
struct SplicedReader {
    std::vector<std::uint8_t> head;
    std::uint64_t bodyBegin = 0;
    std::uint64_t bodyLength = 0;
    std::span<const std::uint8_t> memory;  // the whole input, when it is in memory
    std::ifstream file;                    // otherwise
    sf_count_t position = 0;

    static SplicedReader& Of(void* user) { return *static_cast<SplicedReader*>(user); }
    sf_count_t Size() const { return static_cast<sf_count_t>(head.size() + bodyLength); }
    static sf_count_t Length(void* user) { return Of(user).Size(); }
    static sf_count_t Seek(sf_count_t offset, int whence, void* user) {
        SplicedReader& reader = Of(user);
        const sf_count_t base = whence == SEEK_CUR ? reader.position : whence == SEEK_END ? reader.Size() : 0;
        reader.position = std::clamp<sf_count_t>(base + offset, 0, reader.Size());
        return reader.position;
    }
    static sf_count_t Read(void* out, sf_count_t count, void* user) {
        SplicedReader& reader = Of(user);
        auto* to = static_cast<std::uint8_t*>(out);
        sf_count_t done = 0;
        const auto headSize = static_cast<sf_count_t>(reader.head.size());
        if (reader.position < headSize && count > 0) {
            const sf_count_t n = std::min(count, headSize - reader.position);
            std::memcpy(to, reader.head.data() + reader.position, static_cast<std::size_t>(n));
            done = n;
        }
        const sf_count_t want = std::min(count, reader.Size() - reader.position) - done;
        if (want > 0) {
            const auto at = reader.bodyBegin + static_cast<std::uint64_t>(reader.position + done - headSize);
            done += reader.ReadBody(at, to + done, want);
        }
        reader.position += done;
        return done;
    }
    static sf_count_t Write(const void*, sf_count_t, void*) { return 0; }
    static sf_count_t Tell(void* user) { return Of(user).position; }

    sf_count_t ReadBody(std::uint64_t at, std::uint8_t* to, sf_count_t count) {
        if (!file.is_open()) {
            std::memcpy(to, memory.data() + at, static_cast<std::size_t>(count));
            return count;
        }
        file.clear();
        file.seekg(static_cast<std::streamoff>(at));
        file.read(reinterpret_cast<char*>(to), static_cast<std::streamsize>(count));
        return static_cast<sf_count_t>(std::max<std::streamsize>(0, file.gcount()));
    }
};

struct Opened {
    std::shared_ptr<const SndfileApi> sf;
    // Before the handle, so that it outlives it.
    std::unique_ptr<SplicedReader> spliced;
    FileHandle file;
    SF_INFO info{};
    std::string error;
    // The length libsndfile reports is the length that decodes.
    bool exactLength = false;
};

// The library's text for bytes it does not recognise speaks of a missing
// file, which misleads: only its codes that mean something are passed on.
std::string OpenError(const SndfileApi& sf) {
    switch (sf.error(nullptr)) {
        case SF_ERR_MALFORMED_FILE: return "damaged audio data";
        case SF_ERR_UNSUPPORTED_ENCODING: return "audio in an encoding the game cannot decode";
        default: return "not audio the game can decode (no MP3, WAV, OGG or FLAC data)";
    }
}

bool IsMpeg(const SF_INFO& info) { return (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG; }

// Opens an MP3 without a length header again through a made-up one, so that
// its length is known up front and all of it decodes. Anything else, or a
// walk that found no frames, keeps the plain opening.
void Splice(Opened& opened, const std::optional<Mp3Frames>& frames, std::unique_ptr<SplicedReader> reader) {
    if (!frames || frames->hasLengthHeader || frames->frames == 0) {
        return;
    }
    reader->head = frames->LengthHeader();
    reader->bodyBegin = frames->begin;
    reader->bodyLength = frames->end - frames->begin;
    SF_VIRTUAL_IO io{&SplicedReader::Length, &SplicedReader::Seek, &SplicedReader::Read, &SplicedReader::Write,
                     &SplicedReader::Tell};
    SF_INFO info{};
    FileHandle file(opened.sf->openVirtual(&io, SFM_READ, &info, reader.get()), FileCloser{opened.sf});
    if (!file || !IsMpeg(info) || info.channels != opened.info.channels ||
        info.samplerate != opened.info.samplerate) {
        return;
    }
    opened.file = std::move(file);
    opened.info = info;
    opened.spliced = std::move(reader);
    opened.exactLength = true;
}

// Without the library every decode fails, saying which library is missing.
bool OpenLibrary(Opened& opened) {
    opened.sf = SndfileLibrary::Get(opened.error);
    return opened.sf != nullptr;
}

Opened OpenBytes(MemoryReader& reader) {
    Opened opened;
    if (reader.bytes.empty()) {
        opened.error = "no data";
        return opened;
    }
    if (reader.bytes.size() > AudioDecoder::maxInputBytes) {
        opened.error = "file too large";
        return opened;
    }
    const std::size_t tail = std::min(TruncatedAudio::tailBytes, reader.bytes.size());
    if (TruncatedAudio::Check(reader.bytes, reader.bytes.last(tail), reader.bytes.size())) {
        opened.error = "truncated file";
        return opened;
    }
    if (!OpenLibrary(opened)) return opened;
    SF_VIRTUAL_IO io{&MemoryReader::Length, &MemoryReader::Seek, &MemoryReader::Read, &MemoryReader::Write,
                     &MemoryReader::Tell};
    opened.file = FileHandle(opened.sf->openVirtual(&io, SFM_READ, &opened.info, &reader), FileCloser{opened.sf});
    if (!opened.file) {
        opened.error = OpenError(*opened.sf);
    } else if (IsMpeg(opened.info)) {
        auto spliced = std::make_unique<SplicedReader>();
        spliced->memory = reader.bytes;
        Splice(opened, Mp3Frames::Scan(reader.bytes), std::move(spliced));
    }
    return opened;
}

// The first bytes of a file: enough for the checks below and for a plain WAV
// file's header.
constexpr std::size_t headBytes = 512;

std::vector<std::uint8_t> ReadAt(std::ifstream& stream, std::uint64_t offset, std::size_t count) {
    std::vector<std::uint8_t> bytes(count);
    stream.clear();
    stream.seekg(static_cast<std::streamoff>(offset));
    stream.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count));
    bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(0, stream.gcount())));
    return bytes;
}

// What is checked before the library sees a file: its size, and whether it
// was cut short (its first and last bytes, read through one opening).
// Answers the error, empty when the file may be opened.
std::string CheckPath(const std::filesystem::path& path, std::uint64_t& size, std::vector<std::uint8_t>& head) {
    std::error_code failure;
    size = std::filesystem::file_size(path, failure);
    if (failure) return "cannot read the file (" + failure.message() + ")";
    if (size > AudioDecoder::maxInputBytes) return "file too large";
    std::ifstream stream(path, std::ios::binary);
    head = ReadAt(stream, 0, headBytes);
    const auto tailCount = static_cast<std::size_t>(std::min<std::uint64_t>(size, TruncatedAudio::tailBytes));
    // Every sound the game opens passes here: its last 64 KiB are read only
    // when they tell something.
    const std::vector<std::uint8_t> tail =
        TruncatedAudio::NeedsTail(head) ? ReadAt(stream, size - tailCount, tailCount) : std::vector<std::uint8_t>{};
    if (TruncatedAudio::Check(head, tail, size)) return "truncated file";
    return {};
}

void OpenChecked(Opened& opened, const std::filesystem::path& path, std::uint64_t size) {
    if (!OpenLibrary(opened)) return;
    opened.file = FileHandle(opened.sf->open(path.c_str(), SFM_READ, &opened.info), FileCloser{opened.sf});
    if (!opened.file) {
        opened.error = OpenError(*opened.sf);
    } else if (IsMpeg(opened.info)) {
        auto spliced = std::make_unique<SplicedReader>();
        spliced->file.open(path, std::ios::binary);
        const Mp3Frames::Read read = [&file = spliced->file](std::uint64_t offset, std::span<std::uint8_t> out) {
            file.clear();
            file.seekg(static_cast<std::streamoff>(offset));
            file.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size()));
            return static_cast<std::size_t>(std::max<std::streamsize>(0, file.gcount()));
        };
        if (spliced->file) {
            Splice(opened, Mp3Frames::Scan(read, size), std::move(spliced));
        }
    }
}

Opened OpenPath(const std::filesystem::path& path) {
    Opened opened;
    std::uint64_t size = 0;
    std::vector<std::uint8_t> head;
    opened.error = CheckPath(path, size, head);
    if (opened.error.empty()) OpenChecked(opened, path, size);
    return opened;
}

// The shape of a 16-bit PCM WAV file (what the game's own sounds are), from
// its header alone: a clip that streams needs only that up front, so the
// library and its codecs are opened by the worker that decodes the clip, not
// on the frame that asked for the sound. Anything else answers nothing and
// is opened by the library as before.
std::optional<SF_INFO> WavShape(std::span<const std::uint8_t> head, std::uint64_t size) {
    const auto u16 = [head](std::size_t at) { return static_cast<int>(head[at] | head[at + 1] << 8); };
    const auto u32 = [head](std::size_t at) {
        return static_cast<std::uint32_t>(head[at] | head[at + 1] << 8 | head[at + 2] << 16) |
               static_cast<std::uint32_t>(head[at + 3]) << 24;
    };
    const auto is = [head](std::size_t at, const char* id) { return std::memcmp(head.data() + at, id, 4) == 0; };
    if (head.size() < 12 || !is(0, "RIFF") || !is(8, "WAVE")) return std::nullopt;
    std::optional<SF_INFO> shape;
    for (std::size_t at = 12; at + 8 <= head.size();) {
        const std::uint32_t length = u32(at + 4);
        const std::size_t body = at + 8;
        if (is(at, "fmt ")) {
            if (length < 16 || body + 16 > head.size()) return std::nullopt;
            const int channels = u16(body + 2);
            if (u16(body) != 1 || u16(body + 14) != 16 || channels < 1 || u16(body + 12) != channels * 2) {
                return std::nullopt;
            }
            shape = SF_INFO{};
            shape->channels = channels;
            shape->samplerate = static_cast<int>(std::min<std::uint32_t>(u32(body + 4), std::numeric_limits<int>::max()));
            shape->format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        } else if (is(at, "data")) {
            if (!shape || body > size) return std::nullopt;
            const std::uint64_t bytes = std::min<std::uint64_t>(length, size - body);
            shape->frames = static_cast<sf_count_t>(bytes / static_cast<std::uint64_t>(shape->channels * 2));
            return shape;
        }
        at = body + length + (length & 1);
    }
    return std::nullopt;
}

std::string ShapeError(const SF_INFO& info) {
    if (info.channels < 1 || info.channels > AudioClip::maxChannels) {
        return "unsupported channel count " + std::to_string(info.channels);
    }
    if (info.samplerate < AudioClip::minFrequency || info.samplerate > AudioClip::maxFrequency) {
        return "unsupported sample rate " + std::to_string(info.samplerate);
    }
    return {};
}

struct Pcm {
    std::shared_ptr<AudioClip::Pcm> samples;
    std::string error;
};

// Reads until a read returns nothing: the frame count an MP3 without a
// gapless tag reports is larger than what decodes.
Pcm ReadAll(Opened& opened, std::stop_token stop, const Progress& progress) {
    const SF_INFO& info = opened.info;
    if (std::string shape = ShapeError(info); !shape.empty()) {
        return {nullptr, shape};
    }
    auto samples = std::make_shared<AudioClip::Pcm>();
    samples->reserve(static_cast<std::size_t>(std::clamp<sf_count_t>(info.frames, 0, maxReserveFrames)) *
                     info.channels);
    std::vector<float> chunk(static_cast<std::size_t>(chunkFrames) * info.channels);
    const double expected = static_cast<double>(std::max<sf_count_t>(info.frames, 1));
    sf_count_t decoded = 0;
    for (;;) {
        if (stop.stop_requested()) {
            return {nullptr, "cancelled"};
        }
        const sf_count_t got = opened.sf->readfFloat(opened.file.get(), chunk.data(), chunkFrames);
        if (got <= 0) {
            break;
        }
        decoded += got;
        if (decoded * info.channels > AudioClip::maxTotalSamples) {
            return {nullptr, "too long"};
        }
        std::transform(chunk.begin(), chunk.begin() + got * info.channels, std::back_inserter(*samples),
                       FloatToPcm16);
        progress(static_cast<float>(std::min(0.99, static_cast<double>(decoded) / expected)));
    }
    if (opened.sf->error(opened.file.get()) != SF_ERR_NO_ERROR) {
        return {nullptr, std::string("broken audio data (") + opened.sf->strerror(opened.file.get()) + ")"};
    }
    if (decoded == 0) {
        return {nullptr, "no audio in the file"};
    }
    const bool countIsExact = !IsMpeg(info);
    if (countIsExact && decoded < info.frames) {
        return {nullptr, "truncated file (" + std::to_string(decoded) + " of " + std::to_string(info.frames) +
                             " frames)"};
    }
    // Shrinking copies the whole clip while the first copy lives: only worth
    // it when the reservation was far off.
    if (samples->capacity() > samples->size() + samples->size() / 4) {
        samples->shrink_to_fit();
    }
    return {std::move(samples), {}};
}

AudioDecodeResult Finish(Opened opened, const std::string& name, std::stop_token stop, const Progress& progress,
                         AudioClip::Reloader reloader) {
    if (!opened.file) {
        Log::ErrorF(tag, "Cannot decode {}: {}", name, opened.error);
        return {nullptr, opened.error};
    }
    Pcm pcm = ReadAll(opened, stop, progress);
    if (!pcm.samples) {
        if (stop.stop_requested()) {
            return {nullptr, pcm.error};  // asked for, not a failure
        }
        Log::ErrorF(tag, "Cannot decode {}: {}", name, pcm.error);
        return {nullptr, pcm.error};
    }
    auto clip = AudioClip::FromPcm(name, std::move(*pcm.samples), opened.info.channels, opened.info.samplerate,
                                   std::move(reloader));
    if (!clip) {
        return {nullptr, "unusable audio"};
    }
    return {std::move(clip), {}};
}

std::shared_ptr<const AudioClip::Pcm> DecodeAgain(Opened opened) {
    if (!opened.file) {
        return nullptr;
    }
    Pcm pcm = ReadAll(opened, std::stop_token{}, [](float) {});
    return pcm.samples;
}

AudioDecodeResult DecodeBytes(const Bytes& bytes, const std::string& name, std::stop_token stop,
                              const Progress& progress) {
    MemoryReader reader{*bytes};
    auto reloader = [bytes]() {
        MemoryReader again{*bytes};
        return DecodeAgain(OpenBytes(again));
    };
    return Finish(OpenBytes(reader), name, stop, progress, reloader);
}

AudioDecodeResult DecodePath(const std::filesystem::path& path, const std::string& name, std::stop_token stop,
                             const Progress& progress) {
    auto reloader = [path]() { return DecodeAgain(OpenPath(path)); };
    return Finish(OpenPath(path), name, stop, progress, reloader);
}

// An MP3 states its exact length only in a Xing or Info frame, which sits
// in the first audio frame, after any ID3v2 tag.
bool Mp3StatesItsLength(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> head(10, 0);
    if (!in.read(head.data(), 10)) {
        return false;
    }
    std::uint64_t skip = 0;
    if (std::memcmp(head.data(), "ID3", 3) == 0) {
        // A syncsafe size: seven bits a byte.
        for (int i = 6; i < 10; ++i) {
            skip = (skip << 7) | (static_cast<unsigned char>(head[static_cast<std::size_t>(i)]) & 0x7f);
        }
        skip += 10;
    }
    constexpr std::size_t window = 256;
    std::vector<char> frame(window, 0);
    in.seekg(static_cast<std::streamoff>(skip));
    in.read(frame.data(), window);
    const std::string_view text(frame.data(), static_cast<std::size_t>(std::max<std::streamsize>(0, in.gcount())));
    std::size_t tag = text.find("Xing");
    if (tag == std::string_view::npos) tag = text.find("Info");
    if (tag == std::string_view::npos) return false;
    // A file cut short keeps the header of the whole one: trust the stated
    // length only when the file still holds the bytes the header counts.
    auto word = [&](std::size_t at) -> std::uint64_t {
        std::uint64_t value = 0;
        for (std::size_t i = at; i < at + 4; ++i) value = (value << 8) | static_cast<unsigned char>(text[i]);
        return value;
    };
    if (tag + 8 > text.size()) return false;
    const std::uint64_t flags = word(tag + 4);
    std::size_t at = tag + 8;
    if (flags & 1u) at += 4;  // frame count
    if (flags & 2u) {
        if (at + 4 > text.size()) return false;
        const std::uint64_t statedBytes = word(at);
        std::error_code ec;
        const std::uint64_t fileBytes = std::filesystem::file_size(path, ec);
        if (ec || fileBytes < skip || (fileBytes - skip) * 100 < statedBytes * 99) return false;
    }
    return true;
}

// A pass of its own over the file, a chunk at a time, in the clip's 16-bit
// samples: what reads a song through without keeping it (the analysis).
AudioClip::FrameReader ReadThrough(const std::filesystem::path& path) {
    auto opened = std::make_shared<Opened>(OpenPath(path));
    if (!opened->file || !ShapeError(opened->info).empty()) {
        return nullptr;
    }
    return [opened, chunk = std::vector<float>()](std::span<std::int16_t> out) mutable -> std::size_t {
        const auto channels = static_cast<std::size_t>(opened->info.channels);
        chunk.resize(out.size() - out.size() % channels);
        const sf_count_t got =
            opened->sf->readfFloat(opened->file.get(), chunk.data(), static_cast<sf_count_t>(chunk.size() / channels));
        if (got <= 0) {
            return 0;
        }
        std::transform(chunk.begin(), chunk.begin() + got * static_cast<sf_count_t>(channels), out.begin(),
                       FloatToPcm16);
        return static_cast<std::size_t>(got);
    };
}

// Opens a WAV file whose shape was read from its header, for its worker. The
// library must find the same shape; a file it cannot open, or reads another
// way, plays as silence, said in the log.
bool OpenShaped(Opened& opened, const std::filesystem::path& path, std::uint64_t size, const std::string& name) {
    Opened fresh;
    OpenChecked(fresh, path, size);
    if (!fresh.file) {
        Log::ErrorF(tag, "Cannot decode {}: {}", name, fresh.error);
        return false;
    }
    if (fresh.info.channels != opened.info.channels || fresh.info.samplerate != opened.info.samplerate) {
        Log::ErrorF(tag, "Cannot decode {}: its header and its audio disagree", name);
        return false;
    }
    opened = std::move(fresh);
    return true;
}

// Files whose length is known up front (from their header, or for an MP3
// from a walk over its frames) play while a worker decodes them: no whole
// decode before play. Others are decoded whole.
std::shared_ptr<AudioClip> Stream(const std::filesystem::path& path, const std::string& name) {
    auto opened = std::make_shared<Opened>();
    std::uint64_t size = 0;
    std::vector<std::uint8_t> head;
    if (!CheckPath(path, size, head).empty()) {
        return nullptr;
    }
    const auto shape = WavShape(head, size);
    if (shape) {
        opened->info = *shape;
    } else {
        OpenChecked(*opened, path, size);
    }
    if ((!shape && !opened->file) || !ShapeError(opened->info).empty()) {
        return nullptr;
    }
    const SF_INFO info = opened->info;
    const bool mp3 = IsMpeg(info);
    if (info.frames <= 0 || info.frames > std::numeric_limits<int>::max() ||
        info.frames * info.channels > AudioClip::maxTotalSamples ||
        (mp3 && !opened->exactLength && !Mp3StatesItsLength(path))) {
        return nullptr;
    }
    auto fill = [opened, path, size, name, mp3](std::stop_token stop, AudioClip::Pcm& samples, const AudioClip::Done& done) {
        if (!opened->file && !OpenShaped(*opened, path, size, name)) {
            return;
        }
        const int channels = opened->info.channels;
        const auto total = static_cast<sf_count_t>(samples.size() / static_cast<std::size_t>(channels));
        std::vector<float> chunk(static_cast<std::size_t>(chunkFrames) * channels);
        sf_count_t decoded = 0;
        while (decoded < total && !stop.stop_requested()) {
            const sf_count_t want = std::min(chunkFrames, total - decoded);
            const sf_count_t got = opened->sf->readfFloat(opened->file.get(), chunk.data(), want);
            if (got <= 0) {
                break;
            }
            std::transform(chunk.begin(), chunk.begin() + got * channels,
                           samples.begin() + static_cast<std::ptrdiff_t>(decoded * channels), FloatToPcm16);
            decoded += got;
            done(decoded);
        }
        if (!stop.stop_requested() && decoded < total) {
            Log::ErrorF(tag, "{} ended after {} of {} frames{}", name, decoded, total,
                        mp3 ? "" : ": the rest plays as silence");
        }
        opened->file.reset();
    };
    auto reloader = [path]() { return DecodeAgain(OpenPath(path)); };
    return AudioClip::Streamed(name, static_cast<int>(info.frames), info.channels, info.samplerate, std::move(fill),
                               std::move(reloader), [path] { return ReadThrough(path); });
}

AudioDecodeJob::Outcome ToOutcome(AudioDecodeResult result) {
    return {std::move(result.clip), std::move(result.error)};
}

}  // namespace

AudioDecodeResult AudioDecoder::Decode(std::span<const std::uint8_t> bytes, std::string name) {
    if (bytes.size() > maxInputBytes) {
        Log::ErrorF(tag, "Cannot decode {}: file too large", name);
        return {nullptr, "file too large"};
    }
    const auto copy = std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
    return DecodeBytes(copy, name, std::stop_token{}, [](float) {});
}

// A file whose length is known up front is only opened here: it decodes on
// a worker when first heard or read, not on the frame that asked for it.
AudioDecodeResult AudioDecoder::Decode(const std::filesystem::path& path, std::string name) {
    if (auto streamed = Stream(path, name)) {
        return {std::move(streamed), {}};
    }
    return DecodePath(path, name, std::stop_token{}, [](float) {});
}

std::unique_ptr<AudioDecodeJob> AudioDecoder::DecodeAsync(std::vector<std::uint8_t> bytes, std::string name) {
    auto shared = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    return std::make_unique<AudioDecodeJob>(
        [shared, name = std::move(name)](std::stop_token stop, const Progress& progress) {
            return ToOutcome(DecodeBytes(shared, name, stop, progress));
        });
}

std::unique_ptr<AudioDecodeJob> AudioDecoder::DecodeAsync(std::filesystem::path path, std::string name) {
    return std::make_unique<AudioDecodeJob>(
        [path = std::move(path), name = std::move(name)](std::stop_token stop, const Progress& progress) {
            if (auto streamed = Stream(path, name)) {
                return AudioDecodeJob::Outcome{std::move(streamed), {}};
            }
            return ToOutcome(DecodePath(path, name, stop, progress));
        });
}

}  // namespace engine
