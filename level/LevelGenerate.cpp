/*
 * Loads the level of a stage and writes levels out as files. A load picks one source from the
 * track's level address (packaged text, web download with a cached copy, or local file), parses
 * the text against the current song's notes and hands the callback either a map or an error. An
 * export copies the packaged level or generates one from the notes, on a map of its own that is
 * lent to the level maths for the build. The downloads, file reads and code tables used along the
 * way can also be called by themselves. Waiting work runs as routines, which poll once per frame.
 */
#include "level/LevelGenerate.h"

#include "content/FileExtend.h"
#include "content/LoadGameContent.h"
#include "content/MidiHelper.h"
#include "core/DataManager.h"
#include "core/GameConfig.h"
#include "core/StageData.h"
#include "core/TrackData.h"
#include "content/ResourceFinder.h"
#include "devtools/DebugMode.h"
#include "level/LevelGenerateExtention.h"
#include "level/LevelMap.h"
#include "level/LevelMaths.h"
#include "level/TypeName.h"
#include "platform/engine/Log.h"
#include "platform/engine/Paths.h"
#include "platform/engine/Time.h"
#include "platform/net/WebRequest.h"
#include "platform/net/WebUrl.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/FileSystem.h"
#include "services/AnalyticsManager.h"
#include "services/AppServicesHelper.h"
#include "ui/UIManager.h"

#include <array>
#include <charconv>
#include <filesystem>
#include <fmt/format.h>
#include <stdexcept>

namespace {
// One row of the long-name table below. An empty shape with size -1 means that the name fixes
// neither, the same values TryParseTileEnumData starts from.
struct KindCode {
    std::string_view name;
    NoteObjectType element;
    std::string_view action;
    std::string_view shape;
    int size;
};

using enum NoteObjectType;
// Long names that fix shape and size or carry an action.
constexpr std::array kinds{
    KindCode{"| |", START, "N", "", -1},
    KindCode{"Tile1", X1L, "N", "Tile", 1},      KindCode{"Tile2", X1L, "N", "Tile", 2},
    KindCode{"Circle1", X1L, "N", "Circle", 1},  KindCode{"Circle2", X1L, "N", "Circle", 2},
    KindCode{"SM1", X1L, "M1", "Tile", 1},       KindCode{"SM2", X1L, "M1", "Tile", 2},
    KindCode{"CM1", X1L, "M1", "Circle", 1},     KindCode{"CM2", X1L, "M1", "Circle", 2},
    KindCode{"DS", START, "DS", "Tile", 1},      KindCode{"DD", START, "DD", "Tile", 1},
    KindCode{"SS1", X1Star, "N", "Tile", 1},     KindCode{"SS2", X1Star, "N", "Tile", 2},
    KindCode{"CS1", X1Star, "N", "Circle", 1},   KindCode{"CS2", X1Star, "N", "Circle", 2},
    KindCode{"SD1", XDR, "N", "Tile", 1},        KindCode{"SD2", XDR, "N", "Tile", 2},
    KindCode{"CD1", XDR, "N", "Circle", 1},      KindCode{"CD2", XDR, "N", "Circle", 2},
    KindCode{"SN1", XN0, "N", "Tile", 1},        KindCode{"SN2", XN0, "N", "Tile", 2},
    KindCode{"CN1", XN0, "N", "Circle", 1},      KindCode{"CN2", XN0, "N", "Circle", 2},
};

// Accepts text only if all of it is a number in the range of int: "12" and "-3" pass, while "12a",
// "+5", " 5" and an overflowing number fail. The value may have been written even on failure
// ("12a" leaves 12), so use it only after true.
bool ParseWhole(std::string_view text, int& value) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}
}  // namespace

// Pairs of enum name and the short code used in exports. The lookup runs in both directions, so
// each name and each code must stay unique, or one of the two directions would find the wrong
// partner.
const LevelGenerate::CodeTable& LevelGenerate::exportEnumDataStringDictionary() {
    static const CodeTable table{
        {"| |", "X1L"}, {"X1D", "D1"},   {"X2D", "D2"},   {"X3D", "D3"},   {"X4D", "D4"},   {"X5D", "D5"},
        {"Tile1", "S1"}, {"Tile2", "S2"}, {"Circle1", "C1"}, {"Circle2", "C2"}, {"DD", "DD"}, {"DS", "DS"},
        {"CM1", "CM1"}, {"CM2", "CM2"},  {"SM1", "SM1"},  {"SM2", "SM2"},  {"XDR", "D"},    {"SD1", "SD1"},
        {"SD2", "SD2"}, {"CD1", "CD1"},  {"CD2", "CD2"},  {"SS1", "SS1"},  {"SS2", "SS2"},  {"CS1", "CS1"},
        {"CS2", "CS2"}, {"O1S", "TS"},   {"O1D", "TD"},   {"O2F", "HF"},   {"O2L", "HL"},   {"O2R", "HR"},
        {"CN1", "CN1"}, {"CN2", "CN2"},  {"SN1", "SN1"},  {"SN2", "SN2"},
    };
    return table;
}

// A linear search by name: "Tile1" gives "S1" and "X1D" gives "D1". A name without an entry is
// returned unchanged, so callers need no separate check.
std::string LevelGenerate::EnumStringDataToExportData(const std::string& enumString) {
    for (const auto& [name, code] : exportEnumDataStringDictionary()) {
        if (name == enumString) return code;
    }
    return enumString;
}

// The same search by code: "S1" gives "Tile1", and "X1L" gives "| |". Text that is no known code
// comes back as it was.
std::string LevelGenerate::ExportDataToEnumStringData(const std::string& data) {
    for (const auto& [name, code] : exportEnumDataStringDictionary()) {
        if (code == data) return name;
    }
    return data;
}

// Tries the long names first, then the enum's own names, then a plain number. "SM2", for example,
// is found in the table and gives X1L, action "M1", shape "Tile" and size 2. False means that none
// of the three matched.
bool LevelGenerate::TryParseTileEnumData(std::string_view stringData, std::string& stringAction,
                                         NoteObjectType& element, std::string& stringShape, int& size) {
    // The outputs are reset before any search, so a failed parse leaves these defaults and not the
    // values of an earlier call.
    stringAction = "N";
    element = START;
    stringShape.clear();
    size = -1;
    for (const KindCode& kind : kinds) {
        if (kind.name != stringData) continue;
        element = kind.element;
        stringAction = std::string(kind.action);
        stringShape = std::string(kind.shape);
        size = kind.size;
        return true;
    }
    std::optional<NoteObjectType> named = ParseNoteObjectType(stringData);
    int number = 0;
    if (!named && ParseWhole(stringData, number)) named = static_cast<NoteObjectType>(number);
    if (!named) return false;
    element = *named;
    // Obstacles named by enum name or number always stand on a single tile. Other elements found
    // this way keep the empty shape and size -1, which tells the caller that the text fixed
    // neither.
    if (IsObstacleObject(element)) {
        stringShape = "Tile";
        size = 1;
    }
    return true;
}

// --- the level-file service -------------------------------------------------

struct LevelGenerate::Answer {
    // A set map is what marks success. The loaders fill in an error only when they leave this
    // null.
    std::unique_ptr<LevelMap> map;
    std::string error;
};

namespace {
namespace fs = std::filesystem;
using Velora::Data::StageData;
using Velora::Data::TrackData;

constexpr std::string_view kTag = LevelGenerate::LogTag;
constexpr std::string_view kDownloadError = "LoadLevelPattern download and load file online Error";
constexpr std::string_view kLocalError = "LoadLevelPattern from save local file Error";

// Where a track's level file comes from.
enum class LevelSource { PackagedById, Web, LocalFile, PackagedByName, Refused };

bool Holds(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// A path that resolves strictly inside root (links followed as far as they exist).
bool IsInside(const fs::path& file, const std::string& root) {
    // An empty root is an unset folder and must contain nothing, rather than be resolved to some
    // other directory.
    if (root.empty()) return false;
    std::error_code error;
    const fs::path base = fs::weakly_canonical(fs::absolute(root, error), error);
    if (error) return false;
    const fs::path target = fs::weakly_canonical(fs::absolute(file, error), error);
    if (error) return false;
    // Compares whole path elements and not text prefixes. With root /data, the file
    // /data/a/../../etc/x resolves to /etc/x and gives "../etc/x", which is refused; /data2/x
    // gives "../data2/x" and is refused too. An empty result means the two share no root, and "."
    // is the root folder itself.
    const fs::path relative = target.lexically_relative(base);
    return !relative.empty() && *relative.begin() != ".." && relative != ".";
}

// Level files named by the stage list must stay inside the game's own folders.
bool IsGameFile(const std::string& path) {
    return IsInside(path, engine::Paths::persistentDataPath()) || IsInside(path, engine::Paths::cachePath()) ||
           IsInside(path, engine::Paths::resourcesPath());
}

bool IsWebAddress(const std::string& url) { return engine::WebUrl::Parse(url).scheme == engine::WebScheme::Http; }

// The source of urlLevel, and for a local file its path.
LevelSource SourceOf(const std::string& urlLevel, bool useDataResource, std::string& localPath) {
    // The order of the tests matters. A request for packaged data wins over any address, and text
    // without a slash is a resource name, so it must be caught before the URL parser sees it:
    // "song_Medium" becomes "Tracks/song_Medium" in the caller.
    if (urlLevel.empty() || useDataResource) return LevelSource::PackagedById;
    if (!Holds(urlLevel, "/")) return LevelSource::PackagedByName;
    const engine::WebUrl url = engine::WebUrl::Parse(urlLevel);
    if (url.scheme == engine::WebScheme::Http) return LevelSource::Web;
    // A local address counts only when it resolves inside the game's folders; otherwise it falls
    // through to Refused. localPath is written in this case alone.
    if (url.scheme == engine::WebScheme::Local && IsGameFile(url.localPath)) {
        localPath = url.localPath;
        return LevelSource::LocalFile;
    }
    return LevelSource::Refused;
}

// A request can carry an error text without any of the flags being set, so the text is tested as
// well.
bool Failed(const engine::WebRequest& web) {
    return web.isNetworkError() || web.isHttpError() || web.isAborted() || !web.error().empty();
}

// Blank text gives an empty string. For " a b \n" the first kept index is 1 and the last is 3, so
// 3 characters remain: "a b".
std::string Trimmed(std::string_view text) {
    constexpr std::string_view space = " \t\r\n\f\v";
    const std::size_t first = text.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(space);
    return std::string(text.substr(first, last - first + 1));
}

// The size limit has to be set before the request is sent. The caller owns the request and must
// keep it alive while polling it.
std::unique_ptr<engine::WebRequest> SendGet(const std::string& url) {
    std::unique_ptr<engine::WebRequest> web = engine::WebRequest::Get(url);
    web->SetMaxBytes(static_cast<std::int64_t>(LevelGenerate::MaxTextBytes));
    web->Send();
    return web;
}

// A level against the current song's notes; the reason in error otherwise.
bool ParseLevel(std::string_view text, std::unique_ptr<LevelMap>& map, std::string& error) {
    // The notes are looked up at the moment of parsing, which for a download is after the wait.
    // The song's notes must therefore be loaded by then, and still be those of the stage being
    // loaded.
    std::string why;
    if (LevelGenerateExtention::TryParse(text, map, MidiHelper::NoteDatas(), &why)) return true;
    error = why.empty() ? std::string("not a level file") : why;
    return false;
}

// The same check for text already split into lines, as the file loaders get it from
// LoadStringFile.
bool ParseLevel(const std::vector<std::string>& lines, std::unique_ptr<LevelMap>& map, std::string& error) {
    std::string why;
    if (LevelGenerateExtention::TryParse(lines, map, MidiHelper::NoteDatas(), &why)) return true;
    error = why.empty() ? std::string("not a level file") : why;
    return false;
}

// The folder is created first because the write may be the first one on this device. A failure is
// logged here, so a caller that can do without the copy may ignore the result.
bool WriteCache(const std::string& path, const std::string& text) {
    std::string error;
    engine::FileSystem::CreateDirectories(engine::Paths::persistentDataPath());
    if (engine::AtomicFile::Write(path, text, &error)) return true;
    engine::Log::Error(kTag, "LoadLevelPattern cannot save " + path + ": " + error);
    return false;
}

// Builds on a map of its own: the level maths read the working map, which
// may be the running level's, so it is lent only for the synchronous build.
template <class Build>
void BuildOn(LevelMap& map, const Build& build) {
    // The tuning is loaded on first use, since an export can run before any level was played.
    if (LevelMaths::configs.landProperties.empty()) LevelMaths::LoadConfigs(LevelMaths::DefaultConfigsPath());
    LevelMap* previous = LevelMaths::workingMap;
    LevelMaths::workingMap = &map;
    try {
        build();
    } catch (const std::exception& e) {
        engine::Log::Error(kTag, std::string("Export build failed: ") + e.what());
        // An empty road list is the failure signal: SaveLevel refuses such a map, so a half-built
        // level never reaches a file.
        map.roadDatas.clear();
    }
    // Reached after a normal build and after a caught exception alike. Without it the level maths
    // would keep pointing at a map that its owner is about to destroy.
    LevelMaths::workingMap = previous;
}

// False both for a map without roads and for a failed write, so callers can report the path only
// when a file was really written.
bool SaveLevel(const LevelMap& map, const NoteList& notes, const std::string& path, bool isFull) {
    if (map.roadDatas.empty()) {
        engine::Log::Error(kTag, "Export: the notes gave no level for " + path);
        return false;
    }
    return LevelGenerateExtention::SaveStringToFile(LevelGenerateExtention::GetLevelString(map, isFull, notes), path);
}

}  // namespace

void LevelGenerate::OnCreated() { SetInstance(this); }

// Callers must test the result for empty, which stands for an id that cannot serve as a file name.
// LoadFromWeb builds the same path from the file id, so the two have to change together.
std::string LevelGenerate::CacheFilePath(const StageData& stage) {
    return FileExtend::FileNameToPath(stage.fileNameById() + ".csv");
}

// Exports stay with the data, away from caches that may be deleted.
std::string LevelGenerate::BuildInExportPath(const StageData& stage) {
    return FileExtend::DataFileToPath(stage.id + "_tmp.csv");
}

// Named by the track's file id, whereas the built-in export above is named by the stage id.
std::string LevelGenerate::SimpleExportPath(const StageData& stage) {
    return FileExtend::DataFileToPath(stage.fileNameById() + "_simple.csv");
}

// --- loading -------------------------------------------------------------------

engine::Routine LevelGenerate::LoadLevelPattern(const StageData& stage, bool useDataResource, bool isSaveFile,
                                                LevelCallback onCompleted) {
    // Everything the load needs is read now: the stage may change while it waits.
    const std::shared_ptr<TrackData> track = stage.track();
    const std::string fileId = stage.fileNameById();
    // A stage without a track gets an empty address and so takes the packaged level under its own
    // file id.
    const std::string urlLevel = track ? track->urlLevel : std::string();
    const std::string cachePath = CacheFilePath(stage);
    // Lives in this routine's frame, which stays suspended while a loader is awaited; that is why
    // the loaders can fill it by reference.
    Answer answer;
    std::string localPath;
    switch (SourceOf(urlLevel, useDataResource, localPath)) {
        case LevelSource::PackagedById:
            co_await LoadFromResource("Tracks/" + fileId, fileId, urlLevel, answer);
            break;
        case LevelSource::PackagedByName:
            // The address names the resource here, while the file id is still passed along.
            co_await LoadFromResource("Tracks/" + urlLevel, fileId, urlLevel, answer);
            break;
        case LevelSource::Web:
            // Tested before anything is fetched, because the web branch reads, writes and deletes
            // under this path.
            if (cachePath.empty()) {
                answer.error = "LoadLevelPattern: not a safe file name: " + fileId;
                engine::Log::Error(kTag, answer.error);
                AnalyticsManager::LogLoadGameContentFail(fileId + ".csv", urlLevel, "levelMap unsafe name");
                break;
            }
            // An existing copy is used without asking the server. If it turns out unreadable, this
            // load fails and the copy is deleted, so the next load takes the download branch.
            if (engine::FileSystem::Exists(cachePath)) {
                LoadFromCache(cachePath, fileId, answer);
            } else {
                co_await LoadFromWeb(urlLevel, fileId, isSaveFile, answer);
            }
            break;
        case LevelSource::LocalFile:
            LoadFromLocalFile(localPath, fileId, answer);
            break;
        case LevelSource::Refused:
            answer.error = "LoadLevelPattern refused the level address: " + urlLevel;
            engine::Log::Error(kTag, answer.error);
            AnalyticsManager::LogLoadGameContentFail(fileId + ".csv", urlLevel, "levelMap address refused");
            break;
    }
    // These two lines make the outcome unambiguous for the callback: with a map the error is
    // empty, and without one the error always has text.
    if (!answer.map && answer.error.empty()) answer.error = "LoadLevelPattern: no level";
    if (answer.map) answer.error.clear();
    if (onCompleted) onCompleted(std::move(answer.map), std::move(answer.error));
}

void LevelGenerate::Load(const StageData& stage, bool useDataResource, bool isSaveFile, LevelCallback onCompleted) {
    StartRoutine(LoadLevelPattern(stage, useDataResource, isSaveFile, std::move(onCompleted)));
}

// The strings are taken by value because a routine outlives the call expression that made it. The
// answer belongs to the awaiting routine.
engine::Routine LevelGenerate::LoadFromResource(std::string resourceName, std::string fileId, std::string urlLevel,
                                                Answer& answer) {
    engine::Log::Info(kTag, "LoadLevelPattern from resource");
    TextAssetPtr asset;
    std::string loaderError;
    FileStatus status = FileStatus::Fail;
    co_await FileExtend::DOLoadRes<TextAssetPtr>(
        [&](TextAssetPtr value, FileStatus result, const std::string& error) {
            asset = std::move(value);
            status = result;
            loaderError = error;
        },
        resourceName);
    std::string parseError;
    // A missing asset, an empty one and one that does not parse all leave the map null. Only the
    // last two set parseError; for a missing asset the reason comes from the loader.
    if (asset && !asset->bytes.empty()) {
        ParseLevel(asset->text(), answer.map, parseError);
    } else if (asset) {
        parseError = "Empty level file";
    }
    if (answer.map) co_return;
    // The loader's own message wins, since a parse error says little when the loading itself went
    // wrong.
    answer.error = loaderError.empty() ? parseError : loaderError;
    // A stage that names no level file (its level comes from the notes) is
    // not short of one when none is packaged under its id.
    if (urlLevel.empty() && status == FileStatus::NotFound) co_return;
    AnalyticsManager::LogLoadGameContentFail(fileId, urlLevel, "levelMap Resource NULL");
}

// Downloads, parses and only then saves. Failure of either of the first two steps gives the same
// general error to the caller; the parse reason goes to the log alone.
engine::Routine LevelGenerate::LoadFromWeb(std::string url, std::string fileId, bool isSaveFile, Answer& answer) {
    engine::Log::Info(kTag, "LoadLevelPattern download and load file online --> Download --> Save");
    const std::string cachePath = FileExtend::FileNameToPath(fileId + ".csv");
    std::optional<std::string> text;
    co_await LoadFileOnline(url, [&](std::optional<std::string> value) { text = std::move(value); });
    std::string parseError;
    if (text) ParseLevel(*text, answer.map, parseError);
    if (!answer.map) {
        answer.error = std::string(kDownloadError);
        // The address is added to the message in debug mode only, as the message is passed on to
        // the caller.
        if (DebugMode::isDebugMode) answer.error += "\n" + url + "\nlevelMap online_download NULL";
        engine::Log::Error(kTag, answer.error + (parseError.empty() ? "" : ": " + parseError));
        AnalyticsManager::LogLoadGameContentFail(fileId + ".csv", url, "levelMap online_download NULL");
        // Clears whatever lies under the cache path, so that the next load does not mistake it for
        // a good copy.
        FileExtend::Delete(cachePath);
        co_return;
    }
    // The text is stored as received, after it has parsed once. A failed write does not spoil the
    // load: the map is already in the answer.
    if (isSaveFile) WriteCache(cachePath, *text);
}

// Runs without waiting. A file that cannot be read and one that does not parse are treated alike:
// error, report and deletion.
void LevelGenerate::LoadFromCache(const std::string& cachePath, const std::string& fileId, Answer& answer) {
    engine::Log::Info(kTag, "LoadLevelPattern download and load file online --> Exists --> Load");
    const std::optional<std::vector<std::string>> lines = LoadStringFile(cachePath);
    std::string parseError;
    if (lines) ParseLevel(*lines, answer.map, parseError);
    if (answer.map) return;
    answer.error = std::string(kLocalError);
    AnalyticsManager::LogLoadGameContentFail(fileId + ".csv", cachePath, "levelMap online_save NULL");
    // A damaged copy must not stand in the way of the next download.
    engine::Log::Error(kTag, "LoadLevelPattern deletes the unreadable cached file " + cachePath);
    FileExtend::Delete(cachePath);
}

// Like the cache loader, but a file that fails is left in place: it was named by the stage and
// cannot simply be downloaded again.
void LevelGenerate::LoadFromLocalFile(const std::string& path, const std::string& fileId, Answer& answer) {
    engine::Log::Info(kTag, "LoadLevelPattern from save local file");
    const std::optional<std::vector<std::string>> lines = LoadStringFile(path);
    std::string parseError;
    if (lines) ParseLevel(*lines, answer.map, parseError);
    if (answer.map) return;
    answer.error = std::string(kLocalError);
    AnalyticsManager::LogLoadGameContentFail(fileId + ".csv", path, "levelMap Local NULL");
}

// --- downloads -------------------------------------------------------------------

engine::Routine LevelGenerate::LoadFileOnline(std::string url, TextCallback OnCompleted) {
    std::optional<std::string> text;
    // The callback is also called on refusal, so a waiting caller gets its answer on every path.
    if (!IsWebAddress(url)) {
        engine::Log::Error(kTag, "Load File Error: not a web address: " + url);
        if (OnCompleted) OnCompleted(std::nullopt);
        co_return;
    }
    const std::unique_ptr<engine::WebRequest> web = SendGet(url);
    // Real time, so that a download started while the game is paused still ends.
    float elapsed = 0.0f;
    // The time is added after each frame, so the loop can end with the request finished and the
    // limit passed at once. That is why isDone is asked again below: a finished answer is kept
    // even then.
    while (!web->isDone() && elapsed < FileOnlineTimeOut) {
        co_await engine::NextFrame();
        elapsed += engine::Time::unscaledDeltaTime();
    }
    if (!web->isDone()) {
        web->Abort();
        engine::Log::Error(kTag, "Load File isNetworkError: True");
    } else if (web->isNetworkError() || web->isAborted()) {
        engine::Log::Error(kTag, "Load File isNetworkError: True");
    } else if (web->isHttpError()) {
        engine::Log::Error(kTag, "Load File isHttpError: True");
    } else if (web->error().empty()) {
        text = web->text();
        engine::Log::Info(kTag, "Load data Complete: " + std::to_string(text->size()));
    } else {
        engine::Log::Error(kTag, "Load File Error: Unknow");
    }
    // Empty after any failure; a successful download with no content still gives a string, of
    // length 0.
    if (OnCompleted) OnCompleted(std::move(text));
    co_await engine::NextFrame();
}

// Differs from LoadFileOnline in that it sends a success or failure event for the download and
// trims the text it hands over. Each path calls the callback once.
engine::Routine LevelGenerate::LoadTextFileOnline(std::string url, TextCallback OnCompleted) {
    const auto answer = [&](std::optional<std::string> text) {
        if (OnCompleted) OnCompleted(std::move(text));
    };
    const auto fail = [&](const std::string& error) {
        AppServicesHelper::LogEvent("download_fail", {{"url", url}, {"error", error}});
        answer(std::nullopt);
    };
    engine::Log::Info(kTag, "LoadTextFileOnline");
    if (!IsWebAddress(url)) {
        engine::Log::Error(kTag, "LoadTextFileOnline: not a web address: " + url);
        fail("not a web address");
        co_return;
    }
    const std::unique_ptr<engine::WebRequest> web = SendGet(url);
    float elapsed = 0.0f;
    // Completion is tested before the clock, so an answer that arrives in the frame of the time
    // limit still counts.
    while (!web->isDone()) {
        // Real time: the stage list must not hang while the time scale is 0.
        elapsed += engine::Time::unscaledDeltaTime();
        if (elapsed >= TextOnlineTimeOut) {
            engine::Log::Error(kTag, "LoadTextFileOnline -> TimeOut");
            // The request is stopped before the failure is reported, so no transfer goes on behind
            // a caller that has already moved on.
            web->Abort();
            fail("timeout");
            co_return;
        }
        co_await engine::NextFrame();
    }
    if (Failed(*web)) {
        // The flags alone can mark a failure, in which case there is no text and a general one is
        // sent instead.
        const std::string error = web->error().empty() ? std::string("Unknow error") : web->error();
        engine::Log::Error(kTag, "LoadTextFileOnline: " + error);
        fail(error);
        co_return;
    }
    engine::Log::Info(kTag, "LoadTextFileOnline DONE");
    AppServicesHelper::LogEvent("download_success", {{"url", url}});
    answer(Trimmed(web->text()));
}

// --- files -------------------------------------------------------------------------

std::optional<std::vector<std::string>> LevelGenerate::LoadStringFile(const std::string& csvUrl) {
    // Turns the exception of LoadLocalStringFile into an empty result with a log entry. A file
    // that does not exist is no exception and gives the empty result silently.
    try {
        std::optional<std::string> text = LoadLocalStringFile(csvUrl);
        if (!text) return std::nullopt;
        return TypeName::Split(*text, '\n');
    } catch (const std::exception& e) {
        engine::Log::Error(kTag, std::string("LoadStringFile: ") + e.what());
        return std::nullopt;
    }
}

// Keeps two cases apart: a missing file gives nothing, while an existing file that cannot be read
// throws. Direct callers must be ready for the exception.
std::optional<std::string> LevelGenerate::LoadLocalStringFile(const std::string& csvUrl) {
    if (!engine::FileSystem::Exists(csvUrl)) return std::nullopt;
    std::string error;
    std::optional<std::string> text = engine::FileSystem::ReadAll(csvUrl, MaxTextBytes, &error);
    if (!text) throw std::runtime_error("cannot read " + csvUrl + (error.empty() ? "" : ": " + error));
    return text;
}

bool LevelGenerate::SaveStringToFile(const std::string& stringData, const std::string& fullPath) {
    return LevelGenerateExtention::SaveStringToFile(stringData, fullPath);
}

// --- exports -----------------------------------------------------------------------

void LevelGenerate::ExportBuildInOrDefault(const StageData& stage, float difficult, PathCallback onDone) {
    // The path is settled first, so an unusable name ends the export before any notes are loaded.
    const std::string path = BuildInExportPath(stage);
    if (path.empty()) {
        engine::Log::Error(kTag, "Path Empty: not a safe file name: " + stage.id);
        if (onDone) onDone({});
        return;
    }
    // Packaged levels are named by the track's file id.
    const std::string packaged = ResourceFinder::Find("Tracks/" + stage.fileNameById(), ResourceKind::Text);
    // A packaged file that cannot be read counts as absent, and the level is then generated from
    // the notes.
    const std::optional<std::string> text =
        packaged.empty() ? std::nullopt : engine::FileSystem::ReadAll(packaged, MaxTextBytes);
    if (text) {
        // The packaged text is copied as it is, so the difficulty has no influence on this branch.
        const bool saved = LevelGenerateExtention::SaveStringToFile(*text, path);
        engine::Log::Info(kTag, "Path : " + path);
        if (onDone) onDone(saved ? path : std::string());
        return;
    }
    // The notes may arrive after this object is gone. The handle then yields null, and the
    // callback gets an empty path instead of a routine being started on a dead host.
    const engine::Handle<LevelGenerate> self(this);
    const bool fairDodges = LevelMaths::configs.fairDodge.HoldsIn(stage.levelMode());
    LoadGameContent::LoadMidi(stage, [self, difficult, path, onDone, fairDodges](NoteList notes, FileStatus status,
                                                                                  std::string) {
        LevelGenerate* host = self.Get();
        if (status != FileStatus::Success || host == nullptr) {
            engine::Log::Error(kTag, "Path Empty: " + std::string(ToString(status)));
            if (onDone) onDone({});
            return;
        }
        host->StartRoutine(host->ExportAutoMidiLeveling(difficult, std::move(notes), path, [=](bool saved) {
            engine::Log::Info(kTag, fmt::format("Difficult: {} Path : {}", difficult, path));
            if (onDone) onDone(saved ? path : std::string());
        }, fairDodges));
    });
}

// The build and the write both happen in one go before the first wait, so a long song holds up
// that frame. The notes are taken by value and stay alive in the routine's frame.
engine::Routine LevelGenerate::ExportAutoMidiLeveling(float difficult, NoteList noteDatas, std::string savePath,
                                                      std::function<void(bool)> OnDone, bool fairDodges) {
    LevelMap map;
    map.fairDodges = fairDodges;
    BuildOn(map, [&] {
        GameConfig& config = LevelMaths::Config();
        map.MidiAutoGenerate(noteDatas, difficult, config.gameSpeedMin(), config.gameSpeedMax(),
                             LevelMaths::configs.minNoteSpaceWithMinDeltaTime(), LevelMaths::configs.roadPieceScale,
                             0.0f);
    });
    // The bonus segment is not part of a level file.
    const bool saved = SaveLevel(map, noteDatas, savePath, false);
    // The file is already written here; the callback just comes one frame later.
    co_await engine::NextFrame();
    if (OnDone) OnDone(saved);
}

void LevelGenerate::ExporLevelSimpleData(const StageData& stage, PathCallback onDone, bool isSimpleHeight,
                                         int defaultVibration) {
    const std::string path = SimpleExportPath(stage);
    if (path.empty()) {
        engine::Log::Error(kTag, "Path Empty: not a safe file name: " + stage.fileNameById());
        if (onDone) onDone({});
        return;
    }
    // The callback holds copies of all it needs and never touches this object, so unlike the
    // export above it needs no handle.
    LoadGameContent::LoadMidi(stage, [path, onDone, isSimpleHeight, defaultVibration](NoteList notes, FileStatus status, std::string) {
        if (status != FileStatus::Success) {
            engine::Log::Error(kTag, "Path Empty: " + std::string(ToString(status)));
            if (onDone) onDone({});
            return;
        }
        LevelMap map;
        BuildOn(map, [&] { map.CreateSimpleDataNow(notes, isSimpleHeight, defaultVibration); });
        DebugMode::Log("Export Path: " + path);
        // Written with the full flag set, unlike the generated export, which leaves it off.
        const bool saved = SaveLevel(map, notes, path, true);
        if (onDone) onDone(saved ? path : std::string());
    });
}

void LevelGenerate::ShareCurrentStage(float difficult) {
    const std::shared_ptr<StageData> stage = DataManager::CurrentStage();
    if (!stage) {
        engine::Log::Error(kTag, "ShareCurrentStage: no current stage");
        return;
    }
    // A failed export answers with an empty path, and then no share dialog is opened.
    ExportBuildInOrDefault(*stage, difficult, [](const std::string& path) {
        if (!path.empty()) UIManager::Share("", "", "", path, "text");
    });
}

// Puts the address on the first track, after creating an Easy one for a stage that has none. The
// address is not judged here; SourceOf does that when the level is loaded.
void LevelGenerate::Import(StageData& stage, const std::string& url) {
    if (stage.trackDatas.empty()) stage.trackDatas.push_back(std::make_shared<TrackData>(LevelMode::Easy));
    stage.trackDatas.front()->urlLevel = url;
    engine::Log::Info(kTag, "Import: " + url);
    DataManager::Save(true);
}

// Gives one entry per note in list order. Null notes are skipped, so the result can be shorter
// than the list and positions need not match; use the index field to find the note again.
std::vector<NoteObjectData> LevelGenerate::CreateDefaultNoteObjectDatas(const NoteList& noteDatas) {
    std::vector<NoteObjectData> datas;
    datas.reserve(noteDatas.size());
    for (const NoteDataPtr& note : noteDatas) {
        if (!note) continue;
        NoteObjectData data;
        data.index = note->index;
        data.atTime = note->atTime;
        data.deltaTimeWithNext = note->deltaTimeWithNext;
        data.deltaTimeWithPrev = note->deltaTimeWithPrev;
        data.noteType = note->noteType;
        // Only slot 2 is filled from the note's type number; the other slots keep the defaults of
        // NoteObjectData.
        data.objectTypes[2] = static_cast<NoteObjectType>(note->noteType);
        datas.push_back(data);
    }
    return datas;
}
