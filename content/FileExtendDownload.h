#pragma once
// What a download into the cache may be, by the kind its cache name gives:
// how large it may grow, and how a body that came without a length is
// checked before it leaves its ".part" name.
#include <cstdint>
#include <string>
#include <string_view>

class FileExtendDownload {
public:
    // Songs may be as large as the decoder reads; note, chart and level files
    // and stage lists are small texts and tables.
    static constexpr std::int64_t maxSmallFileBytes = 4LL * 1024 * 1024;

    // The cap for a cached file of this name.
    static std::int64_t MaxBytes(std::string_view fileName);
    // "song", "note file", "chart file" or "file", for messages.
    static std::string_view KindName(std::string_view fileName);
    // Why a body of unknown length at partPath is not known complete, or ""
    // when what can be checked holds: a song decodes to more than the
    // minimum clip length, a note or chart file reads whole. Other kinds
    // pass: their loaders read them and drop a broken copy.
    static std::string CheckUnsized(const std::string& partPath, std::string_view fileName);
};
