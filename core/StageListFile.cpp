/*
 * Keeps local copies of downloaded stage lists under file names taken from their addresses. An
 * address goes through DerivedName and IsSafeName to a path in Folder(), which ReadCopy and
 * WriteCopy share. Different addresses can end on the same name, so a record beside the copy holds
 * the full address. ReadCopy checks that record first and treats a mismatch as no copy.
 */
#include "core/StageListFile.h"

#include "platform/engine/Log.h"
#include "platform/engine/Paths.h"
#include "platform/store/FileSystem.h"
#include "level/LevelGenerate.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace {

constexpr std::string_view Tag = "StageListFile";

// The suffixes of the address records and of files on their way to a name.
constexpr std::array<std::string_view, 3> ReservedSuffixes{".source", ".part", ".tmp"};

std::string Lower(std::string_view text) {
    std::string lower(text);
    // The parameter is unsigned because std::tolower is undefined for negative values, which a
    // plain char can hold in non-ASCII text.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower;
}

// Without the mark the whole text comes back, so an address with no slash is its own name.
std::string_view After(std::string_view text, char mark, bool last) {
    const std::size_t at = last ? text.rfind(mark) : text.find(mark);
    return at == std::string_view::npos ? text : text.substr(at + 1);
}

std::string_view Before(std::string_view text, char mark) {
    const std::size_t at = text.find(mark);
    return at == std::string_view::npos ? text : text.substr(0, at);
}

}  // namespace

std::string StageListFile::DerivedName(std::string_view url) {
    if (!cloudStorageHost.empty() && url.find(cloudStorageHost) != std::string_view::npos)
        return std::string(Before(After(url, '/', true), '?'));
    if (!sharedDriveHost.empty() && url.find(sharedDriveHost) != std::string_view::npos) {
        if (url.find('?') == std::string_view::npos) return {};
        // The query's last value is the name: "uc?x=1&id=abc" gives "abc".
        return std::string(After(After(url, '?', true), '=', true));
    }
    return std::string(After(url, '/', true));
}

bool StageListFile::IsSafeName(std::string_view name) {
    // The leading-dot test also rules out "." and "..".
    if (name.empty() || name.front() == '.' || engine::FileSystem::SanitizeFileName(name) != name) return false;
    // Lowered so that "A.SOURCE" is caught too: a list saved as "a.csv.source" would overwrite the
    // address record of "a.csv".
    const std::string lower = Lower(name);
    return std::none_of(ReservedSuffixes.begin(), ReservedSuffixes.end(),
                        [&lower](std::string_view suffix) { return lower.ends_with(suffix); });
}

std::string StageListFile::FileName(std::string_view url) {
    std::string name = DerivedName(url);
    if (name.empty()) return std::string(DefaultName);
    if (!IsSafeName(name)) {
        engine::Log::WarningF(Tag, "The address {} names no safe file ('{}'): its list is kept as {}", url, name,
                              DefaultName);
        return std::string(DefaultName);
    }
    return name;
}

// A copy of a fetched list: the game fetches it again when the cache is gone.
std::string StageListFile::Folder() { return engine::Paths::cachePath() + "/" + std::string(FolderName); }

std::string StageListFile::LocalPath(std::string_view url) { return Folder() + "/" + FileName(url); }

std::optional<std::string> StageListFile::ReadCopy(std::string_view url) {
    const std::string path = LocalPath(url);
    std::string error;
    const std::optional<std::string> source = engine::FileSystem::ReadAll(SourcePath(path), MaxBytes, &error);
    // The whole address must match, query included, even where the name has dropped the query.
    if (!source || *source != url) {
        // Logged only when a copy is there; a list never fetched before returns quietly.
        if (engine::FileSystem::Exists(path))
            engine::Log::InfoF(Tag, "{} was kept for another address: {} is downloaded again", path, url);
        return std::nullopt;
    }
    std::optional<std::string> text = engine::FileSystem::ReadAll(path, MaxBytes, &error);
    if (!text) engine::Log::WarningF(Tag, "Cannot read {}: {}", path, error);
    return text;
}

// The address is written last: a copy cut off half way is never served.
bool StageListFile::WriteCopy(std::string_view url, const std::string& text) {
    const std::string path = LocalPath(url);
    if (!engine::FileSystem::CreateDirectories(Folder())) {
        engine::Log::WarningF(Tag, "Cannot make the folder {}", Folder());
        return false;
    }
    // A failed text save stops the && before the address is written.
    return LevelGenerate::SaveStringToFile(text, path) && LevelGenerate::SaveStringToFile(std::string(url), SourcePath(path));
}
