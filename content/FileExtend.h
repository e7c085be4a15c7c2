#pragma once
// The one place where the game touches files and the network: downloads into
// the flat cache in the persistent data folder, loads of clips, bytes and
// texts from the cache, a device path, a web address or the packaged
// resources, deletes and writes. Every load is a routine that polls once per
// frame and answers its callback exactly once; nothing is thrown to callers.
#include "content/AnswerOnce.h"
#include "content/FileStatus.h"
#include "content/TextAsset.h"
#include "platform/audio/AudioClip.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Handle.h"
#include "platform/engine/LogLine.h"
#include "platform/engine/Routine.h"
#include "platform/engine/StaticInstance.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {
class Texture;
class WebRequest;
}  // namespace engine

using FileBytes = std::vector<std::uint8_t>;
using AudioClipPtr = std::shared_ptr<engine::AudioClip>;
using TextAssetPtr = std::shared_ptr<const TextAsset>;
// Our sprites are whole pictures: a sprite is the texture it covers.
using TexturePtr = std::shared_ptr<engine::Texture>;

// A default-made value (empty, null) stands for "no value" on failure.
template <class T>
using LoadCallback = std::function<void(T value, FileStatus status, const std::string& error)>;
// The path of the saved file, empty on failure.
using DownloadCallback = std::function<void(const std::string& path, FileStatus status, const std::string& error)>;
using SaveCallback = std::function<void(FileStatus status)>;
using TextureCallback = std::function<void(TexturePtr texture, FileStatus status)>;
using SpriteCallback = std::function<void(TexturePtr sprite)>;
template <class T>
using JsonCallback = std::function<void(T value, FileStatus status)>;

class FileExtend : public engine::Component, public engine::StaticInstance<FileExtend> {
public:
    using ProcessChangedDelegate = engine::Event<float>;

    static constexpr std::string_view LogTag = "FileHelper";
    // Stall limit of the cached get.
    static constexpr int GetTimeOut = 10;
    static constexpr double ClipTimeOut = 5.0;
    static constexpr double TextureTimeOut = 5.0;
    // A song clip must be longer than this.
    static constexpr double MinClipLength = 30.0;
    static constexpr float ClipSettleSeconds = 0.5f;

    // The request of the download that started last.
    static std::shared_ptr<engine::WebRequest> request;
    // Progress 0-1 of the running download or clip load, once per waiting frame.
    static ProcessChangedDelegate OnProcessChanged;
    // Last reachability read: 0 none, 1 carrier data, 2 local network.
    static int network;
    static bool isConnected;

    static bool IsConnected();
    // "Mobile", "Wifi" or "Unknow".
    static std::string NetworkType();

    // Downloads url into the cached file fileName; a cached file answers at once.
    static engine::Routine DODownload(DownloadCallback callback, std::string url, std::string fileName, int timeOut);
    // The cached file fileName wins over url.
    static engine::Routine DOLoadAudioClip(LoadCallback<AudioClipPtr> callback, std::string url, std::string fileName,
                                           bool deleteIfError);
    // The device path url, else the cached file fileName, else the address url.
    static engine::Routine DOLoadBytes(LoadCallback<FileBytes> callback, std::string url, std::string fileName,
                                       bool deleteIfError);
    // A PNG or JPEG picture from a web address or a path.
    static engine::Routine DOLoadTexture(TextureCallback callback, std::string url);
    // The picture as a sprite covering all of it; null on any failure.
    static engine::Routine DOLoadSprite(std::string url, SpriteCallback callback);
    // Downloads url into fileName when it is missing, then loads it as T.
    template <class T>
    static engine::Routine DOGet(LoadCallback<T> callback, std::string url, std::string fileName);
    // Bytes or a clip, always with delete-on-failure and the loader's own time-out.
    template <class T>
    static engine::Routine DOLoad(LoadCallback<T> callback, std::string url, std::string fileName, int timeOut,
                                  bool deleteIfError);
    // A packaged resource: a path under the resources folder, the extension optional.
    template <class T>
    static engine::Routine DOLoadRes(LoadCallback<T> callback, std::string fileName);
    // Defined in content/FileExtendJson.h.
    template <class T>
    static engine::Routine DODownloadJson(JsonCallback<T> callback, std::string url);
    // Downloaded JSON read into a T; nothing, with the reason, for text that
    // is too large, not JSON or not a T. Defined in content/FileExtendJson.h.
    template <class T>
    static std::optional<T> ReadJson(std::string_view text, std::string* error = nullptr);
    static constexpr std::size_t MaxJsonBytes = 4 * 1024 * 1024;
    // A cached file as bytes, text or a clip.
    template <class T>
    static engine::Routine DoLoadFile(LoadCallback<T> callback, std::string fileName, bool deleteIfError, int timeOut);
    // The packaged resource when url is empty, else the cached get; runs on the instance.
    template <class T>
    static void Get(LoadCallback<T> callback, const std::string& url, const std::string& fileName);

    // Forgets the newest download's request. A download still running goes
    // on: its own routine follows its request.
    static void AbortDownload();
    // Where a fetched or derived file named fileName is kept: the cache
    // folder, or the data folder where it already holds that file; empty for
    // a name that is not a safe single file name.
    static std::string FileNameToPath(const std::string& fileName);
    // The data folder joined with fileName, for files only the player can
    // make again (an own song's notes); empty for an unsafe name.
    static std::string DataFileToPath(const std::string& fileName);
    // Deletes a file, but only one inside the persistent data folder.
    static void Delete(const std::string& path);
    // As Delete; a bare file name is taken inside the persistent data folder.
    static void DeleteData(const std::string& fileName);
    static void Save(const SaveCallback& callback, const std::string& path, std::span<const std::uint8_t> bytes);
    // Defined in content/FileExtendJson.h; errors reach the caller.
    template <class T>
    static void SaveItemJson(const T& data, const std::string& path);
    // The last three parts of an address, or "" when it has fewer.
    static std::string HideUrl(const std::string& url);

    static void ResetStatics();

protected:
    void OnCreated() override;

private:
    using TextCallback = std::function<void(std::string text, FileStatus status)>;

    template <class T>
    static engine::Routine AnswerNow(LoadCallback<T> callback, FileStatus status, std::string error);
    static engine::Routine DOLoadResBytes(LoadCallback<FileBytes> callback, std::string fileName);
    static engine::Routine DOLoadResText(LoadCallback<TextAssetPtr> callback, std::string fileName);
    static engine::Routine DOLoadResClip(LoadCallback<AudioClipPtr> callback, std::string fileName);
    static engine::Routine DoLoadFileBytes(LoadCallback<FileBytes> callback, std::string fileName, bool deleteIfError,
                                           int timeOut);
    static engine::Routine DoLoadFileText(LoadCallback<std::string> callback, std::string fileName,
                                          bool deleteIfError, int timeOut);
    static engine::Routine DoLoadFileClip(LoadCallback<AudioClipPtr> callback, std::string fileName,
                                          bool deleteIfError, int timeOut);
    // A cached file read whole, with the stalled-progress time-out.
    static engine::Routine DoReadFile(LoadCallback<FileBytes> callback, std::string path, int timeOut);
    static engine::Routine DODownloadText(TextCallback callback, std::string url);
    static bool IsFile(const std::string& path);

};

template <class T>
engine::Routine FileExtend::AnswerNow(LoadCallback<T> callback, FileStatus status, std::string error) {
    if (callback) callback(T{}, status, error);
    co_return;
}

template <class T>
engine::Routine FileExtend::DOGet(LoadCallback<T> callback, std::string url, std::string fileName) {
    AnswerOnce<T, FileStatus, const std::string&> answer(std::move(callback));
    std::string path = FileNameToPath(fileName);
    if (!IsFile(path)) {
        engine::log_line::Info(LogTag, "DOGet: fileName is not exit -> download");
        FileStatus status = FileStatus::Fail;
        std::string error;
        co_await DODownload(
            [&](const std::string& saved, FileStatus result, const std::string& message) {
                path = saved;
                status = result;
                error = message;
            },
            url, fileName, GetTimeOut);
        if (path.empty()) {
            answer(T{}, status, error);
            co_return;
        }
    } else {
        engine::log_line::Info(LogTag, "DOGet: " + fileName + " is exit -> load");
    }
    // A download that reported success but left no file must still answer.
    if (!IsFile(path)) {
        answer(T{}, FileStatus::NotFound, "Not found");
        co_return;
    }
    co_await DOLoad<T>([&](T value, FileStatus status, const std::string& error) { answer(std::move(value), status, error); },
                       path, fileName, GetTimeOut, true);
}

template <class T>
engine::Routine FileExtend::DOLoad(LoadCallback<T> callback, std::string url, std::string fileName, int /*timeOut*/,
                                   bool /*deleteIfError*/) {
    if constexpr (std::is_same_v<T, FileBytes>) {
        return DOLoadBytes(std::move(callback), std::move(url), std::move(fileName), true);
    } else if constexpr (std::is_same_v<T, AudioClipPtr>) {
        return DOLoadAudioClip(std::move(callback), std::move(url), std::move(fileName), true);
    } else {
        return AnswerNow<T>(std::move(callback), FileStatus::Fail, "Unsupport file type");
    }
}

template <class T>
engine::Routine FileExtend::DOLoadRes(LoadCallback<T> callback, std::string fileName) {
    if constexpr (std::is_same_v<T, FileBytes>) {
        return DOLoadResBytes(std::move(callback), std::move(fileName));
    } else if constexpr (std::is_same_v<T, TextAssetPtr>) {
        return DOLoadResText(std::move(callback), std::move(fileName));
    } else if constexpr (std::is_same_v<T, AudioClipPtr>) {
        return DOLoadResClip(std::move(callback), std::move(fileName));
    } else {
        return AnswerNow<T>(std::move(callback), FileStatus::Fail, "Not support type");
    }
}

template <class T>
engine::Routine FileExtend::DoLoadFile(LoadCallback<T> callback, std::string fileName, bool deleteIfError,
                                       int timeOut) {
    if constexpr (std::is_same_v<T, FileBytes>) {
        return DoLoadFileBytes(std::move(callback), std::move(fileName), deleteIfError, timeOut);
    } else if constexpr (std::is_same_v<T, std::string>) {
        return DoLoadFileText(std::move(callback), std::move(fileName), deleteIfError, timeOut);
    } else if constexpr (std::is_same_v<T, AudioClipPtr>) {
        return DoLoadFileClip(std::move(callback), std::move(fileName), deleteIfError, timeOut);
    } else {
        return AnswerNow<T>(std::move(callback), FileStatus::Fail, "Not support type");
    }
}

template <class T>
void FileExtend::Get(LoadCallback<T> callback, const std::string& url, const std::string& fileName) {
    FileExtend* self = instance();
    if (self == nullptr) {
        engine::log_line::Error(LogTag, "Get: FileExtend NULL");
        if (callback) callback(T{}, FileStatus::Fail, "FileExtend NULL");
        return;
    }
    self->StartRoutine(url.empty() ? DOLoadRes<T>(std::move(callback), fileName)
                                   : DOGet<T>(std::move(callback), url, fileName));
}
