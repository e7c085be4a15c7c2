/*
 * Finds, downloads, reads and saves content files. The routines start a request or a clip fetch,
 * look at it once a frame and hand the outcome to a callback. A file name ties them together:
 * FileNameToPath turns it into the path DODownload fills and the loaders later read, and a loader
 * that finds that file bad can delete it so that the next download fetches it anew. The current
 * download, the network state and the progress event are static and shared; ResetStatics puts them
 * back.
 */
#include "content/FileExtend.h"

#include "content/AudioClipFetch.h"
#include "content/FileExtendDownload.h"
#include "content/FileUtils.h"
#include "content/ResourceFinder.h"
#include "content/StallClock.h"
#include "devtools/DebugMode.h"
#include "platform/engine/Log.h"
#include "platform/engine/Paths.h"
#include "platform/engine/StaticReset.h"
#include "platform/engine/Time.h"
#include "platform/net/Reachability.h"
#include "platform/net/WebRequest.h"
#include "platform/net/WebUrl.h"
#include "platform/render/Texture.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/FileSystem.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <fmt/format.h>

std::shared_ptr<engine::WebRequest> FileExtend::request;
FileExtend::ProcessChangedDelegate FileExtend::OnProcessChanged;
int FileExtend::network = 0;
bool FileExtend::isConnected = false;

namespace {
namespace fs = std::filesystem;

// Set while the program's statics are built, so the reset is registered without any call from
// other code.
const bool registered = [] {
    engine::StaticReset::Register(&FileExtend::ResetStatics);
    // Developer builds (and the tests) serve content from 127.0.0.1 over
    // plain http; a release build reaches https only.
    engine::WebUrl::AllowLoopbackHttp(DebugMode::developerBuild);
    return true;
}();

constexpr std::string_view kTag = FileExtend::LogTag;

// An error text alone counts as failure, even when none of the flags is set.
bool Failed(const engine::WebRequest& web) {
    return web.isNetworkError() || web.isHttpError() || web.isAborted() || !web.error().empty();
}

// The result is never empty, so a callback that is handed it has a reason to report.
std::string ErrorOf(const engine::WebRequest& web) {
    const std::string error = web.error();
    return error.empty() ? "Unknow error" : error;
}

FileBytes BodyOf(const engine::WebRequest& web) {
    const auto body = web.data();
    return FileBytes(body.begin(), body.end());
}

std::string Backslashed(std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// Delete-on-failure may be handed a picked file or an address: only files of
// our own data folder are ever removed.
void DeleteInsideData(const std::string& path) {
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    if (error || !fs::is_regular_file(absolute, error)) return;
    // Both paths are normalised and the folder is compared with a slash after it: with the cache
    // at /app/cache, /app/cache/a.ogg matches and /app/cache2/a.ogg does not. The outcome only
    // picks the root for DeleteInside; whatever is not in the cache is tried against the data
    // folder.
    const std::string cache = fs::absolute(engine::Paths::cachePath(), error).lexically_normal().string();
    const bool cached = !error && absolute.lexically_normal().string().starts_with(cache + "/");
    engine::FileSystem::DeleteInside(cached ? engine::Paths::cachePath() : engine::Paths::persistentDataPath(),
                                     absolute.string());
}

std::string ClipName(const std::string& fileName, const std::string& url) {
    return fileName.empty() ? FileUtils::GetNameByPath(url) : fileName;
}

// A song clip must be longer than the minimum: the reason (also logged) or "".
std::string ClipTooShort(const engine::AudioClip& clip, const std::string& url) {
    // A clip exactly as long as MinClipLength is refused too.
    if (clip.samples() > 0 && clip.length() > FileExtend::MinClipLength) return {};
    const float length = static_cast<float>(clip.length());
    engine::Log::Error("", fmt::format("[[FileHelper] DOLoadAudioClip -> samples {} length :{} {}", clip.samples(),
                                       length, url));
    return fmt::format("Clip samples {} length: {}", clip.samples(), length);
}

// Downloads stall on real time: a paused game (time scale 0) still times out.
float DeltaTime() { return engine::Time::unscaledDeltaTime(); }

}  // namespace

// Drops the listeners and puts the download limits back to their defaults, so that changes made in
// one run do not carry into the next.
void FileExtend::ResetStatics() {
    (void)registered;
    request.reset();
    FileExtendDownload::songLimits = FileExtendDownload::defaultSongLimits;
    FileExtendDownload::smallFileLimits = FileExtendDownload::defaultSmallFileLimits;
    OnProcessChanged.Clear();
    network = 0;
    isConnected = false;
}

void FileExtend::OnCreated() { SetInstance(this); }

bool FileExtend::IsConnected() {
    network = static_cast<int>(engine::Reachability::Current());
    // 1 is mobile and 2 is wifi, as NetworkType names them; any other value counts as offline.
    isConnected = network == 1 || network == 2;
    return isConnected;
}

std::string FileExtend::NetworkType() {
    network = static_cast<int>(engine::Reachability::Current());
    if (network == 1) return "Mobile";
    if (network == 2) return "Wifi";
    return "Unknow";
}

bool FileExtend::IsFile(const std::string& path) {
    std::error_code error;
    // The error_code form returns false where the other would throw, as on a folder that may not
    // be read.
    return !path.empty() && fs::is_regular_file(path, error);
}

// Gives the path whether or not a file is there, so it serves both as the place to read and as the
// target of a download. With a.ogg in the data folder the result points there; without it, into
// the cache. An empty or unsafe name gives an empty path, which IsFile and Delete take as no file.
std::string FileExtend::FileNameToPath(const std::string& fileName) {
    const std::string safe = engine::FileSystem::SanitizeFileName(fileName);
    if (safe.empty()) {
        if (!fileName.empty()) engine::Log::Warning(kTag, "FileNameToPath: not a safe file name: " + fileName);
        return {};
    }
    // A copy the data folder keeps (an own song's notes, a file an older
    // version left there) is still read where it is.
    const fs::path kept = fs::path(engine::Paths::persistentDataPath()) / safe;
    if (IsFile(kept.string())) return kept.string();
    return (fs::path(engine::Paths::cachePath()) / safe).string();
}

// A usable name always leads into the data folder; the cache is not looked at.
std::string FileExtend::DataFileToPath(const std::string& fileName) {
    const std::string safe = engine::FileSystem::SanitizeFileName(fileName);
    if (safe.empty()) {
        if (!fileName.empty()) engine::Log::Warning(kTag, "DataFileToPath: not a safe file name: " + fileName);
        return {};
    }
    return (fs::path(engine::Paths::persistentDataPath()) / safe).string();
}

void FileExtend::AbortDownload() {
    try {
        if (!request) return;
        request.reset();
        engine::Log::Info(kTag, "AbortDownload");
    } catch (const std::exception& e) {
        engine::Log::Error(kTag, std::string("AbortDownload: ") + e.what() + "\n");
    }
}

// Arguments are held by value since the routine runs on after the call that started it, when a
// reference to the caller's string could be dead. The checks go in a fixed order: the name, a copy
// on the disk, the address, the network, and last the request.
engine::Routine FileExtend::DODownload(DownloadCallback callback, std::string url, std::string fileName,
                                       int timeOut) {
    AnswerOnce<const std::string&, FileStatus, const std::string&> answer(std::move(callback));
    if (fileName.empty()) {
        engine::Log::Error(kTag, "DODownloadFile: fileName is Null or empty");
        answer({}, FileStatus::Fail, {});
        co_return;
    }
    const std::string path = FileNameToPath(fileName);
    if (path.empty()) {
        engine::Log::Error(kTag, "DODownloadFile: fileName is not a safe file name: " + fileName);
        answer({}, FileStatus::Fail, "Unsafe file name");
        co_return;
    }
    // Being there is the whole test of a cached copy; nothing looks at its size or content, which
    // is why the final name must only appear on a whole file.
    if (IsFile(path)) {
        answer(path, FileStatus::Success, {});
        co_return;
    }
    AbortDownload();
    if (url.empty()) {
        engine::Log::Error(kTag, "DODownloadFile: url is Null or empty");
        answer({}, FileStatus::Fail, {});
        co_return;
    }
    // A cached copy still serves offline; only a fetch needs the network.
    if (engine::WebUrl::Parse(url).scheme == engine::WebScheme::Http && !IsConnected()) {
        engine::Log::Error(kTag, "DODownloadFile -> NoInternet: " + url);
        answer({}, FileStatus::NoInternet, "No Internet");
        co_return;
    }
    engine::Log::Info(kTag, "DODownloadFile->url: " + url);
    // Streams into path + ".part", renamed only when the whole body arrived,
    // so a cut download never reads as cached.
    std::shared_ptr<engine::WebRequest> web;
    try {
        engine::FileSystem::CreateDirectories(fs::path(path).parent_path().string());
        web = engine::WebRequest::GetToFile(url, path);
        // Each kind is capped by what it can be; a body without a length must
        // also show that it is whole before it is cached.
        web->SetMaxBytes(FileExtendDownload::MaxBytes(fileName));
        // Three guards watch the transfer: a deadline for the whole of it, a lowest speed over a
        // window, and the stall clock below, which is about time without progress.
        const FileExtendDownload::Limits limits = FileExtendDownload::LimitsFor(fileName);
        web->SetTimeout(limits.deadlineSeconds);
        web->SetLowSpeedLimit(limits.floorBytesPerSecond, limits.floorWindowSeconds);
        web->SetUnsizedCheck([fileName](const std::string& part) { return FileExtendDownload::CheckUnsized(part, fileName); });
        web->Send();
        request = web;
    } catch (const std::exception& e) {
        engine::Log::Error(kTag, std::string("DODownloadFile -> WebRequest: ") + e.what());
        if (web) web->Abort();
        answer({}, FileStatus::Exception, e.what());
        co_return;
    }
    // timeOut is the time allowed without progress, not for the whole download: at 10 s, a file
    // that takes a minute but keeps moving gets through this check.
    StallClock stall(timeOut);
    while (!web->isDone()) {
        if (stall.Step(web->progress(), DeltaTime())) {
            engine::Log::Error(kTag, "DODownloadFile -> TimeOut: " + path);
            web->Abort();
            answer({}, FileStatus::TimeOut, fmt::format("Download timed out: no progress for {} s", timeOut));
            co_return;
        }
        OnProcessChanged.Invoke(static_cast<float>(stall.last()));
        co_await engine::NextFrame();
    }
    if (Failed(*web)) {
        engine::Log::Error(kTag, "DODownloadFile -> request error: " + web->error() + " " + url);
        web->Abort();
        // A time cap of the transfer reads as a time-out, with the cap named.
        answer({}, web->isTimedOut() ? FileStatus::TimeOut : FileStatus::Fail, web->error());
        co_return;
    }
    engine::Log::Info("", "Successfully downloaded and saved to " + path + "\n url: " + url);
    answer(path, FileStatus::Success, {});
}

engine::Routine FileExtend::DOLoadAudioClip(LoadCallback<AudioClipPtr> callback, std::string url,
                                            std::string fileName, bool deleteIfError) {
    AnswerOnce<AudioClipPtr, FileStatus, const std::string&> answer(std::move(callback));
    if (url.empty()) {
        engine::Log::Error(kTag, "DOLoadAudioClip: url is Null or empty");
        answer(nullptr, FileStatus::Fail, "Url is Null or empty");
        co_return;
    }
    const std::string path = FileNameToPath(fileName);
    // A file kept under this name wins over the address. With an empty or unsafe name path is
    // empty, IsFile is false and the address is used as given.
    if (IsFile(path)) url = "file://" + path;
    // Deletes before it answers, so a callback that tries again at once does not meet the bad
    // file. When the clip came from the web and no copy exists, Delete finds no file and does
    // nothing.
    const auto fail = [&](FileStatus status, const std::string& error) {
        if (deleteIfError) Delete(path);
        answer(nullptr, status, error);
    };
    // Lives in the routine's frame: each early return runs its destructor, which aborts what is
    // still going.
    AudioClipFetch fetch(url, ClipName(fileName, url));
    StallClock stall(ClipTimeOut);
    while (!fetch.Poll()) {
        if (stall.Step(fetch.progress(), DeltaTime())) {
            engine::Log::Error(kTag, "DOLoadAudioClip: " + url + " TimeOut");
            fetch.Abort();
            fail(FileStatus::TimeOut, "Time out");
            co_return;
        }
        OnProcessChanged.Invoke(static_cast<float>(stall.last()));
        co_await engine::NextFrame();
    }
    if (!fetch.error().empty()) {
        engine::Log::Error(kTag, "DOLoadAudioClip: \n" + url);
        fail(FileStatus::Fail, fetch.error());
        co_return;
    }
    const AudioClipPtr clip = fetch.clip();
    if (!clip) {
        engine::Log::Error(kTag, "DOLoadAudioClip -> clip null: " + url);
        fail(FileStatus::Fail, "Clip null");
        co_return;
    }
    co_await engine::Seconds(ClipSettleSeconds);
    if (const std::string tooShort = ClipTooShort(*clip, url); !tooShort.empty()) {
        // A short clip counts as a bad file: with deleteIfError its copy goes, and the next
        // download fetches it again rather than finding it cached.
        fail(FileStatus::Fail, tooShort);
        co_return;
    }
    answer(clip, FileStatus::Success, {});
}

engine::Routine FileExtend::DOLoadTexture(TextureCallback callback, std::string url) {
    AnswerOnce<TexturePtr, FileStatus> answer(std::move(callback));
    const std::unique_ptr<engine::WebRequest> web = engine::WebRequest::Get(url);
    // The whole body is held in memory, so the fetch is capped at Texture's own largest file size.
    web->SetMaxBytes(static_cast<std::int64_t>(engine::Texture::maxFileBytes));
    web->Send();
    StallClock stall(TextureTimeOut);
    while (!web->isDone()) {
        if (stall.Step(web->progress(), DeltaTime())) {
            engine::Log::Error(kTag, "DOLoadTexture: " + url + " TimeOut");
            web->Abort();
            answer(nullptr, FileStatus::TimeOut);
            co_return;
        }
        OnProcessChanged.Invoke(static_cast<float>(stall.last()));
        co_await engine::NextFrame();
    }
    if (Failed(*web)) {
        engine::Log::Error(kTag, ErrorOf(*web));
        answer(nullptr, FileStatus::Fail);
        co_return;
    }
    TexturePtr texture = engine::Texture::Decode(web->data(), url);
    if (!texture) {
        answer(nullptr, FileStatus::Fail);
        co_return;
    }
    engine::Log::Info(kTag, "DOLoadTexture:  " + url);
    answer(std::move(texture), FileStatus::Success);
}

engine::Routine FileExtend::DOLoadSprite(std::string url, SpriteCallback callback) {
    AnswerOnce<TexturePtr> answer(std::move(callback));
    TexturePtr texture;
    // Stands if the inner routine ends without an answer, so that reads as a failure.
    FileStatus status = FileStatus::Fail;
    // The lambda may hold references to these locals because this routine stays suspended, its
    // frame alive, until the inner one has finished.
    co_await DOLoadTexture(
        [&](TexturePtr loaded, FileStatus result) {
            texture = std::move(loaded);
            status = result;
        },
        url);
    try {
        answer(status == FileStatus::Success ? std::move(texture) : nullptr);
    } catch (const std::exception& e) {
        // AnswerOnce marks the answer as given before it calls, so a callback that threw is logged
        // here and not called a second time with null.
        engine::Log::Error("", std::string("DoLoadSprite: ") + e.what());
        answer(nullptr);
    }
}

engine::Routine FileExtend::DOLoadBytes(LoadCallback<FileBytes> callback, std::string url, std::string fileName,
                                        bool deleteIfError) {
    AnswerOnce<FileBytes, FileStatus, const std::string&> answer(std::move(callback));
    if (url.empty()) {
        engine::Log::Error(kTag, "DOLoadBytes: url is Null or empty");
        answer({}, FileStatus::Fail, "Url is Null or empty");
        co_return;
    }
    std::string path = url;
    engine::Log::Info(kTag, "DOLoadBytes: url " + url);
    if (IsFile(path)) {
        url = "file://" + path;
        engine::Log::Info(kTag, "DOLoadBytes: File.Exists change Url " + url);
    } else {
        path = FileNameToPath(fileName);
        engine::Log::Info(kTag, "DOLoadBytes: path " + path);
        if (IsFile(path)) {
            url = "file://" + path;
            engine::Log::Info(kTag, "DOLoadBytes: File.Exists change Url " + url);
        }
    }
    const auto fail = [&](FileStatus status, const std::string& error) {
        if (deleteIfError) Delete(path);
        answer({}, status, error);
    };
    try {
        const std::unique_ptr<engine::WebRequest> web = engine::WebRequest::Get(url);
        web->Send();
        while (!web->isDone()) co_await engine::NextFrame();
        if (Failed(*web)) {
            engine::Log::Error(kTag, "DOLoadBytes FAIL: " + web->error() + "\n" + url);
            fail(FileStatus::Fail, ErrorOf(*web));
            co_return;
        }
        FileBytes bytes = BodyOf(*web);
        // An empty file goes through fail as well, so with deleteIfError it is dropped and can be
        // fetched again.
        if (bytes.empty()) {
            engine::Log::Error(kTag, "DOLoadBytes FAIL: " + web->error() + "\n" + url);
            fail(FileStatus::NotFound, "File size to small");
            co_return;
        }
        engine::Log::Info(kTag, "DOLoadBytes DONE " + url);
        answer(std::move(bytes), FileStatus::Success, {});
    } catch (const std::exception& e) {
        engine::Log::Error(kTag, std::string("DOLoadBytes: ") + e.what());
        // Exceptions of the callback land here too; if it was already called, AnswerOnce drops
        // this answer. Nothing is deleted, since an exception says nothing about the file.
        answer({}, FileStatus::Exception, e.what());
    }
}

// The callback is called directly, without AnswerOnce, so the caller must give one; each path
// answers once.
engine::Routine FileExtend::DODownloadText(TextCallback callback, std::string url) {
    const std::unique_ptr<engine::WebRequest> web = engine::WebRequest::Get(url);
    web->Send();
    while (!web->isDone()) co_await engine::NextFrame();
    if (Failed(*web)) {
        callback({}, FileStatus::Fail);
        co_return;
    }
    callback(web->text(), FileStatus::Success);
}

engine::Routine FileExtend::DOLoadResBytes(LoadCallback<FileBytes> callback, std::string fileName) {
    AnswerOnce<FileBytes, FileStatus, const std::string&> answer(std::move(callback));
    const std::string path = ResourceFinder::Find(fileName, ResourceKind::Text);
    if (path.empty()) {
        // Puts the answer a frame later, so the caller has its routine started before it hears of
        // a missing file.
        co_await engine::NextFrame();
        answer({}, FileStatus::NotFound, "Not found");
        co_return;
    }
    const std::unique_ptr<engine::WebRequest> web = engine::WebRequest::Get(path);
    web->Send();
    while (!web->isDone()) co_await engine::NextFrame();
    if (Failed(*web)) {
        engine::Log::Warning(kTag, "DOLoadRes: " + fileName + " " + web->error());
        // A resource that was found but could not be read is also reported as NotFound; the log
        // has the request's own error.
        answer({}, FileStatus::NotFound, "Not found");
        co_return;
    }
    answer(BodyOf(*web), FileStatus::Success, {});
}

engine::Routine FileExtend::DOLoadResText(LoadCallback<TextAssetPtr> callback, std::string fileName) {
    AnswerOnce<TextAssetPtr, FileStatus, const std::string&> answer(std::move(callback));
    FileBytes bytes;
    FileStatus status = FileStatus::Fail;
    std::string error;
    co_await DOLoadResBytes(
        [&](FileBytes value, FileStatus result, const std::string& message) {
            bytes = std::move(value);
            status = result;
            error = message;
        },
        fileName);
    if (status != FileStatus::Success) {
        answer(nullptr, status, error);
        co_return;
    }
    auto asset = std::make_shared<TextAsset>();
    asset->name = FileUtils::GetNameByPath(fileName + ".");
    asset->bytes = std::move(bytes);
    answer(std::move(asset), FileStatus::Success, {});
}

// Follows the same fetch and decode path as DOLoadAudioClip, but never deletes on failure, as the
// file belongs to the package.
engine::Routine FileExtend::DOLoadResClip(LoadCallback<AudioClipPtr> callback, std::string fileName) {
    AnswerOnce<AudioClipPtr, FileStatus, const std::string&> answer(std::move(callback));
    const std::string path = ResourceFinder::Find(fileName, ResourceKind::Audio);
    if (path.empty()) {
        co_await engine::NextFrame();
        answer(nullptr, FileStatus::NotFound, "Not found");
        co_return;
    }
    AudioClipFetch fetch(path, FileUtils::GetNameByPath(fileName + "."));
    while (!fetch.Poll()) co_await engine::NextFrame();
    if (!fetch.clip()) {
        // The file is there: it is damaged, not missing.
        engine::Log::Warning(kTag, "DOLoadRes: " + fileName + " " + fetch.error());
        answer(nullptr, FileStatus::Fail, "The packaged song is damaged: " + fetch.error());
        co_return;
    }
    // Packaged clips are songs too: the same minimum as a downloaded one.
    if (const std::string tooShort = ClipTooShort(*fetch.clip(), path); !tooShort.empty()) {
        answer(nullptr, FileStatus::Fail, tooShort);
        co_return;
    }
    answer(fetch.clip(), FileStatus::Success, {});
}

// Reads one file for DoLoadFileBytes and DoLoadFileText, whose lambdas store the outcome in their
// own frames. An empty file is a Success with no bytes here; the callers turn it into a failure.
// The callback is called directly and must be set.
engine::Routine FileExtend::DoReadFile(LoadCallback<FileBytes> callback, std::string path, int timeOut) {
    engine::Log::Info(kTag, "DoLoadFile -> path: " + path);
    const std::unique_ptr<engine::WebRequest> web = engine::WebRequest::Get("file://" + path);
    web->Send();
    StallClock stall(timeOut);
    while (!web->isDone()) {
        if (stall.Step(web->progress(), DeltaTime())) {
            engine::Log::Error(kTag, "DoLoadFileWWW " + path + " TimeOut");
            web->Abort();
            callback({}, FileStatus::TimeOut, "Time out");
            co_return;
        }
        co_await engine::NextFrame();
    }
    if (Failed(*web)) {
        engine::Log::Error(kTag, "DoLoadFileWWW " + path + " " + web->error());
        callback({}, FileStatus::Fail, ErrorOf(*web));
        co_return;
    }
    callback(BodyOf(*web), FileStatus::Success, {});
}

engine::Routine FileExtend::DoLoadFileBytes(LoadCallback<FileBytes> callback, std::string fileName,
                                            bool deleteIfError, int timeOut) {
    AnswerOnce<FileBytes, FileStatus, const std::string&> answer(std::move(callback));
    const std::string path = FileNameToPath(fileName);
    FileBytes bytes;
    FileStatus status = FileStatus::Fail;
    std::string error;
    co_await DoReadFile(
        [&](FileBytes value, FileStatus result, const std::string& message) {
            bytes = std::move(value);
            status = result;
            error = message;
        },
        path, timeOut);
    // A time-out or read error leaves the file alone even with deleteIfError: the file may be
    // good, and only one known to be empty is deleted.
    if (status != FileStatus::Success) {
        answer({}, status, error);
        co_return;
    }
    if (bytes.empty()) {
        if (deleteIfError) {
            engine::Log::Error(kTag, "DoLoadFileWWW Error Delete " + path);
            Delete(path);
        }
        answer({}, FileStatus::Fail, "File size to small");
        co_return;
    }
    engine::Log::Info(kTag, fmt::format("DoLoadFileWWW Done {} {}", bytes.size(), path));
    answer(std::move(bytes), FileStatus::Success, {});
}

// Same steps as DoLoadFileBytes, with the same rule that only an empty file is deleted.
engine::Routine FileExtend::DoLoadFileText(LoadCallback<std::string> callback, std::string fileName,
                                           bool deleteIfError, int timeOut) {
    AnswerOnce<std::string, FileStatus, const std::string&> answer(std::move(callback));
    const std::string path = FileNameToPath(fileName);
    FileBytes bytes;
    FileStatus status = FileStatus::Fail;
    std::string error;
    co_await DoReadFile(
        [&](FileBytes value, FileStatus result, const std::string& message) {
            bytes = std::move(value);
            status = result;
            error = message;
        },
        path, timeOut);
    if (status != FileStatus::Success) {
        answer({}, status, error);
        co_return;
    }
    if (bytes.empty()) {
        if (deleteIfError) {
            engine::Log::Error(kTag, "DoLoadFileWWW Error Delete " + path + " ");
            Delete(path);
        }
        answer({}, FileStatus::Fail, "File size to small");
        co_return;
    }
    // The bytes become the text as they are: no encoding is checked and a byte order mark would
    // stay in front.
    answer(std::string(bytes.begin(), bytes.end()), FileStatus::Success, {});
}

engine::Routine FileExtend::DoLoadFileClip(LoadCallback<AudioClipPtr> callback, std::string fileName,
                                           bool deleteIfError, int timeOut) {
    AnswerOnce<AudioClipPtr, FileStatus, const std::string&> answer(std::move(callback));
    const std::string path = FileNameToPath(fileName);
    engine::Log::Info(kTag, "DoLoadFile -> path: " + path);
    AudioClipFetch fetch("file://" + path, ClipName(fileName, path));
    StallClock stall(timeOut);
    while (!fetch.Poll()) {
        if (stall.Step(fetch.progress(), DeltaTime())) {
            engine::Log::Error(kTag, "DoLoadFileWWW " + path + " TimeOut");
            fetch.Abort();
            // A slow decode does not prove the file bad, so a time-out does not delete it.
            answer(nullptr, FileStatus::TimeOut, "Time out");
            co_return;
        }
        co_await engine::NextFrame();
    }
    const AudioClipPtr clip = fetch.clip();
    // Any length above zero will do here; MinClipLength is not applied.
    if (clip && clip->length() > 0) {
        answer(clip, FileStatus::Success, {});
        co_return;
    }
    if (!IsFile(path)) {
        engine::Log::Error(kTag, "DoLoadFileWWW " + path + " " + fetch.error());
        answer(nullptr, FileStatus::Fail, fetch.error());
        co_return;
    }
    // The file is there but holds no sound: drop it so that it is fetched again.
    if (deleteIfError) {
        engine::Log::Error(kTag, "DoLoadFileWWW Error Delete " + path);
        Delete(path);
    }
    // The error is empty when the decode gave a clip of no length, hence the text of its own.
    answer(nullptr, FileStatus::Fail, fetch.error().empty() ? "Clip null" : fetch.error());
}

// Reports nothing back: a missing file is passed over and an exception only logged, so callers can
// go straight on to their answer.
void FileExtend::Delete(const std::string& path) {
    try {
        if (!IsFile(path)) return;
        DeleteInsideData(path);
    } catch (const std::exception& e) {
        engine::Log::Error("", std::string("[WWWWHeper] + Delete: ") + e.what());
    }
}

void FileExtend::DeleteData(const std::string& fileName) {
    // A name without a slash, such as a.ogg, is looked up in the data folder and the cache; one
    // with a slash, such as covers/a.png, is taken as a path as it stands. An unsafe bare name
    // becomes an empty path, which Delete skips.
    const bool bare = fileName.find('/') == std::string::npos;
    Delete(bare ? FileNameToPath(fileName) : fileName);
}

// Writes at once rather than as a routine, so the callback has run by the time this returns. The
// callback may be empty. NotFound stands for a folder or file that could not be written, Fail for
// an exception.
void FileExtend::Save(const SaveCallback& callback, const std::string& path, std::span<const std::uint8_t> bytes) {
    const auto answer = [&](FileStatus status) {
        if (callback) callback(status);
    };
    const auto warn = [&](const std::string& message) {
        engine::Log::Warning("", "Failed To Save Data to: " + Backslashed(path));
        engine::Log::Warning("", "Error: " + message);
    };
    try {
        const fs::path folder = fs::path(path).parent_path();
        std::string error;
        if (!folder.empty() && !engine::FileSystem::CreateDirectories(folder.string())) {
            error = "Cannot create the folder " + folder.string();
        } else {
            // A view with an explicit length, so zero bytes in the middle do not end the content.
            const std::string_view content(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            // An empty error means success below, so a failed write that gives no text is given
            // one.
            if (!engine::AtomicFile::Write(path, content, &error) && error.empty()) error = "Cannot write " + path;
        }
        if (!error.empty()) {
            warn(error);
            answer(FileStatus::NotFound);
            return;
        }
        engine::Log::Info("", "Saved Data to: " + Backslashed(path));
        answer(FileStatus::Success);
    } catch (const std::exception& e) {
        warn(e.what());
        answer(FileStatus::Fail);
    }
}

// Keeps the last three parts between slashes: one/two/three/four gives two/three/four. Fewer than
// three parts give an empty text. A slash at the end leaves an empty last part that counts, so
// a/b/ comes back whole.
std::string FileExtend::HideUrl(const std::string& url) {
    std::vector<std::string> parts;
    std::size_t begin = 0;
    while (true) {
        const std::size_t slash = url.find('/', begin);
        parts.push_back(url.substr(begin, slash == std::string::npos ? std::string::npos : slash - begin));
        if (slash == std::string::npos) break;
        begin = slash + 1;
    }
    if (parts.size() < 3) return {};
    return fmt::format("{}/{}/{}", parts[parts.size() - 3], parts[parts.size() - 2], parts.back());
}
