#pragma once
// Which file each font family came from on an earlier start, kept in the
// data folder so that a later start opens the faces without asking
// fontconfig. The answer holds only while every file it depends on (each
// face and the font and font-cache folders) keeps its size and time; any
// change, a damaged file or another list of families means a fresh lookup.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class FontFaceCache {
public:
    // What a path looked like: size and modification time, zeros when missing.
    struct Stamp {
        std::string path;
        std::int64_t size = 0;
        std::int64_t time = 0;
        bool operator==(const Stamp&) const = default;
    };
    struct Answer {
        std::vector<std::string> families;
        std::vector<std::string> files;  // one per family, empty when none was found
        std::vector<Stamp> stamps;
    };

    // The files for families, in order, when the cache at path answers for
    // exactly these families and nothing it depends on changed since.
    static std::optional<std::vector<std::string>> Files(const std::string& path,
                                                         const std::vector<std::string>& families);
    // Keeps the lookup's answer; a cache that cannot be written is only
    // missed on the next start.
    static void Keep(const std::string& path, const std::vector<std::string>& families,
                     const std::vector<std::string>& files);

    static std::string Format(const Answer& answer);
    // Null for anything but a well-formed cache text within the size cap.
    static std::optional<Answer> Parse(std::string_view text);
    static Stamp StampOf(const std::string& path);

    static constexpr std::size_t maxFileBytes = 16 * 1024;
};

}  // namespace engine
