#pragma once
// What a download into the cache may be, by the kind its cache name gives:
// how large it may grow, and how a body that came without a length is
// checked before it leaves its ".part" name.
#include <cstdint>
#include <string>
#include <string_view>

class FileExtendDownload {
public:
    // The time caps of one download: a total deadline, and a floor speed
    // that a drip of bytes falls under.
    struct Limits {
        double deadlineSeconds = 0.0;
        std::int64_t floorBytesPerSecond = 0;
        double floorWindowSeconds = 0.0;
    };
    // Songs are megabytes; the other kinds are small and should come fast.
    // The floor's window is longer than the loaders' stall limit, so that
    // silence is still reported as a stall and only a drip as too slow.
    static constexpr Limits defaultSongLimits{180.0, 1024, 20.0};
    static constexpr Limits defaultSmallFileLimits{30.0, 256, 15.0};
    // In force; tests set short ones. Reset with FileExtend's statics.
    static inline Limits songLimits = defaultSongLimits;
    static inline Limits smallFileLimits = defaultSmallFileLimits;

    // Songs may be as large as the decoder reads; note, chart and level files
    // and stage lists are small texts and tables.
    static constexpr std::int64_t maxSmallFileBytes = 4LL * 1024 * 1024;

    // The cap for a cached file of this name.
    static std::int64_t MaxBytes(std::string_view fileName);
    static Limits LimitsFor(std::string_view fileName);
    // "song", "note file", "chart file" or "file", for messages.
    static std::string_view KindName(std::string_view fileName);
    // Why a body of unknown length at partPath is not known complete, or ""
    // when what can be checked holds: a song decodes to more than the
    // minimum clip length, a note or chart file reads whole. Other kinds
    // pass: their loaders read them and drop a broken copy.
    static std::string CheckUnsized(const std::string& partPath, std::string_view fileName);
};
