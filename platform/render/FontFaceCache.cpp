/*
 * Remembers which font file answered each family, together with the size and time of what that
 * answer rests on, and gives the files back only while all of it still matches. Keep stamps the
 * watched folders and the found files, Format lays the answer out as tab-separated lines and
 * AtomicFile writes them. Files goes the other way: it reads the text, lets Parse check it line by
 * line, compares the families and stats each stamped path again. Every kind of mismatch ends in
 * nullopt, so a caller has one sort of miss to handle.
 */
#include "platform/render/FontFaceCache.h"

#include "platform/store/AtomicFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace engine {
namespace {

// Parse compares this line whole, so a change to the line format needs a change here, or files in
// the old format would be read by the new rules.
constexpr std::string_view header = "font-faces 1";
// Counts the header too, which leaves 255 lines for faces and stamps.
constexpr std::size_t maxLines = 256;

// Where fonts are installed and where fontconfig keeps what it knows of
// them: installing or removing a font changes one of these folders.
std::vector<std::string> WatchedFolders() {
    std::vector<std::string> folders{"/usr/share/fonts", "/usr/local/share/fonts", "/var/cache/fontconfig"};
    const char* home = std::getenv("HOME");
    const char* data = std::getenv("XDG_DATA_HOME");
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const std::string homeDir = home ? home : "";
    // A variable that is set but empty counts as unset. Without HOME the path starts at the root,
    // and a folder that is missing there is simply stamped with zeros.
    folders.push_back(data && *data ? std::string(data) + "/fonts" : homeDir + "/.local/share/fonts");
    folders.push_back(cache && *cache ? std::string(cache) + "/fontconfig" : homeDir + "/.cache/fontconfig");
    folders.push_back(homeDir + "/.fonts");
    folders.push_back(homeDir + "/.fontconfig");
    return folders;
}

// The parts point into text and are valid only as long as it is. Empty parts are kept, and an
// empty text gives one empty part, so the result always has a front.
std::vector<std::string_view> Split(std::string_view text, char by) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(by, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

std::optional<std::int64_t> Number(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must fill the whole field: "12x" stops early and is refused, as is a value too
    // large for 64 bits.
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// One "face" or "stamp" line into the answer; false when it is neither.
bool ReadLine(std::string_view line, FontFaceCache::Answer& answer) {
    const std::vector<std::string_view> fields = Split(line, '\t');
    // The file may be empty, for a family no font was found for: a line that ends in its second
    // tab still splits into three fields.
    if (fields.size() == 3 && fields[0] == "face") {
        answer.families.emplace_back(fields[1]);
        answer.files.emplace_back(fields[2]);
        return true;
    }
    if (fields.size() != 4 || fields[0] != "stamp" || fields[1].empty()) return false;
    const std::optional<std::int64_t> size = Number(fields[2]);
    const std::optional<std::int64_t> time = Number(fields[3]);
    if (!size || !time) return false;
    answer.stamps.push_back({std::string(fields[1]), *size, *time});
    return true;
}

}  // namespace

FontFaceCache::Stamp FontFaceCache::StampOf(const std::string& path) {
    struct stat info {};
    // A path missing both then and now compares equal, while one that has appeared since does not.
    if (::stat(path.c_str(), &info) != 0) return {path, 0, 0};
    const std::int64_t time = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
    return {path, static_cast<std::int64_t>(info.st_size), time};
}

std::string FontFaceCache::Format(const Answer& answer) {
    std::string text(header);
    text += '\n';
    for (std::size_t i = 0; i < answer.families.size() && i < answer.files.size(); ++i)
        text += "face\t" + answer.families[i] + "\t" + answer.files[i] + "\n";
    for (const Stamp& stamp : answer.stamps)
        text += "stamp\t" + stamp.path + "\t" + std::to_string(stamp.size) + "\t" + std::to_string(stamp.time) + "\n";
    return text;
}

std::optional<FontFaceCache::Answer> FontFaceCache::Parse(std::string_view text) {
    if (text.size() > maxFileBytes || !text.ends_with('\n')) return std::nullopt;
    // Otherwise Split would give an empty last line, which ReadLine refuses.
    text.remove_suffix(1);
    const std::vector<std::string_view> lines = Split(text, '\n');
    if (lines.size() > maxLines || lines.front() != header) return std::nullopt;
    Answer answer;
    for (std::size_t i = 1; i < lines.size(); ++i)
        if (!ReadLine(lines[i], answer)) return std::nullopt;
    return answer;
}

std::optional<std::vector<std::string>> FontFaceCache::Files(const std::string& path,
                                                             const std::vector<std::string>& families) {
    const std::optional<std::string> text = AtomicFile::Read(path, maxFileBytes);
    const std::optional<Answer> answer = text ? Parse(*text) : std::nullopt;
    // Order counts as well, since a file belongs to its family by position alone.
    if (!answer || answer->families != families) return std::nullopt;
    for (const Stamp& stamp : answer->stamps)
        if (StampOf(stamp.path) != stamp) return std::nullopt;
    return answer->files;
}

void FontFaceCache::Keep(const std::string& path, const std::vector<std::string>& families,
                         const std::vector<std::string>& files) {
    Answer answer{families, files, {}};
    for (const std::string& folder : WatchedFolders()) answer.stamps.push_back(StampOf(folder));
    for (const std::string& file : files)
        if (!file.empty()) answer.stamps.push_back(StampOf(file));
    const std::string text = Format(answer);
    // A name with a tab or a line break would read back as another cache.
    const auto plain = [](const std::string& field) { return field.find_first_of("\t\n") == std::string::npos; };
    const bool writable = std::all_of(families.begin(), families.end(), plain) &&
                          std::all_of(files.begin(), files.end(), plain);
    // When a name cannot be written, the file already at path stays as it was.
    if (writable) AtomicFile::WriteCache(path, text);
}

}  // namespace engine
