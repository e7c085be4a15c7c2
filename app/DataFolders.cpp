#include "app/DataFolders.h"

#include "platform/engine/Log.h"
#include "platform/sdk/Keychain.h"
#include "platform/sdk/RemoteConfigService.h"
#include "platform/store/FileSystem.h"

#include <fmt/format.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace {

namespace fs = std::filesystem;

constexpr std::string_view product = "velora";

// XDG asks that a relative value be ignored.
std::string BaseFolder(const char* variable, const char* underHome) {
    if (const char* value = std::getenv(variable); value && value[0] == '/') return value;
    if (const char* home = std::getenv("HOME"); home && *home) return fmt::format("{}/{}", home, underHome);
    return {};
}

// Downloads and what the game derives from them: songs, charts and the
// level files made from them, with the leftovers of a cut download. Note
// files stay: an own song's notes lie among them and are read where they are.
constexpr std::array<std::string_view, 7> cachedExtensions{".mp3", ".wav", ".ogg", ".flac",
                                                           ".bin", ".csv", ".part"};
constexpr std::array<std::string_view, 2> cachedFiles{sdk::RemoteConfigService::CacheFileName, "font_faces.cache"};
constexpr std::string_view cachedFolder = "stage_lists";

// A rename, or a copy and removal across file systems; false leaves the source.
bool Move(const fs::path& from, const fs::path& to) {
    std::error_code error;
    fs::rename(from, to, error);
    if (!error) return true;
    if (error != std::errc::cross_device_link) return false;
    fs::copy(from, to, fs::copy_options::recursive, error);
    if (error) {
        fs::remove_all(to, error);
        return false;
    }
    fs::remove_all(from, error);
    return true;
}

}  // namespace

DataFolders DataFolders::FromEnvironment() {
    const std::string data = BaseFolder("XDG_DATA_HOME", ".local/share");
    // No home at all: everything in one folder of the working one, as before.
    if (data.empty()) return Under(fmt::format(".{}", product));
    DataFolders folders = Under(fmt::format("{}/{}", data, product));
    // Without a home, a base directory left unset keeps its files in the data folder.
    if (const std::string cache = BaseFolder("XDG_CACHE_HOME", ".cache"); !cache.empty())
        folders.cache = fmt::format("{}/{}", cache, product);
    if (const std::string state = BaseFolder("XDG_STATE_HOME", ".local/state"); !state.empty())
        folders.state = fmt::format("{}/{}", state, product);
    return folders;
}

DataFolders DataFolders::Under(const std::string& data) {
    return {data, fmt::format("{}/cache", data), fmt::format("{}/state", data)};
}

bool DataFolders::IsOlderCache(const std::string& name, bool isFolder) {
    if (isFolder) return name == cachedFolder;
    for (const std::string_view file : cachedFiles)
        if (name == file) return true;
    const std::string extension = fs::path(name).extension().string();
    for (const std::string_view cached : cachedExtensions)
        if (extension == cached) return true;
    return false;
}

int DataFolders::MoveOlderFiles() const {
    int moved = 0;
    std::error_code error;
    const fs::path cacheFolder = fs::absolute(cache, error);
    if (!engine::FileSystem::CreateDirectories(cache)) return 0;
    for (const std::string& name : engine::FileSystem::List(data)) {
        const fs::path from = fs::path(data) / name;
        if (engine::FileSystem::IsLink(from.string())) continue;
        // The cache folder itself lies in the data folder under --data-dir.
        if (fs::equivalent(from, cacheFolder, error)) continue;
        if (!IsOlderCache(name, fs::is_directory(from, error))) continue;
        const fs::path to = fs::path(cache) / name;
        if (fs::exists(to, error) || !Move(from, to)) continue;
        ++moved;
    }
    std::string folder = data;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    const fs::path oldKeychain = fmt::format("{}.keychain", folder);
    const fs::path keychain = fs::path(state) / sdk::Keychain::FileName;
    if (fs::is_regular_file(oldKeychain, error) && !fs::exists(keychain, error) &&
        engine::FileSystem::CreateDirectories(state) && Move(oldKeychain, keychain)) {
        engine::Log::InfoF("App", "The keychain moved from {} to {}", oldKeychain.string(), keychain.string());
    }
    if (moved > 0)
        engine::Log::InfoF("App", "Moved {} cached files of an older version from {} to {}", moved, data, cache);
    return moved;
}
