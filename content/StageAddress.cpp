/*
 * Decides whether an address in stage data may be loaded, and explains each refusal through why.
 * IsOwnSongFile accepts only local files under the data folder, while IsAllowed also takes web
 * addresses, bare resource names and files under the cache and resources folders. Both let an
 * empty address pass, and both leave why untouched when they accept.
 */
#include "content/StageAddress.h"

#include "core/StageData.h"
#include "platform/engine/Paths.h"
#include "platform/net/WebUrl.h"

#include <filesystem>
#include <system_error>

namespace {

// Expects path to be canonical already, as the comparison is purely by components. Under root
// /data/game, /data/game/a.ogg gives "a.ogg" and is inside; /data/gamex/a.ogg gives
// "../gamex/a.ogg" and is not, though a plain prefix test would accept it. The root itself gives
// "." and is refused.
bool IsInside(const std::filesystem::path& path, const std::string& folder) {
    if (folder.empty()) return false;
    std::error_code code;
    const std::filesystem::path root = std::filesystem::weakly_canonical(folder, code);
    if (code) return false;
    const std::filesystem::path relative = path.lexically_relative(root);
    return !relative.empty() && *relative.begin() != ".." && relative != ".";
}

}  // namespace

bool StageAddress::IsOwnSongFile(std::string_view url, std::string& why) {
    if (url.empty()) return true;
    const engine::WebUrl parsed = engine::WebUrl::Parse(url);
    if (parsed.scheme != engine::WebScheme::Local) {
        why = "an own song's file must be a copy in the game's data folder";
        return false;
    }
    std::error_code code;
    // Resolves ".." and links before the folder test, and works for a file that does not exist
    // yet.
    const std::filesystem::path path = std::filesystem::weakly_canonical(parsed.localPath, code);
    if (!code && IsInside(path, engine::Paths::persistentDataPath())) return true;
    why = "an own song's file outside the game's data folder";
    return false;
}

bool StageAddress::IsAllowed(std::string_view url, std::string& why) {
    if (url.empty()) return true;
    const engine::WebUrl parsed = engine::WebUrl::Parse(url);
    // The loaders send anything holding "http" to the network.
    if (url.find("http") != std::string_view::npos) {
        if (parsed.scheme == engine::WebScheme::Http) return true;
        why = parsed.schemeName == "http" ? parsed.problem : "not an https address";
        return false;
    }
    // Without a slash it is a resource name, not a path, so it is judged by its characters and
    // never reaches the folder test.
    if (url.find('/') == std::string_view::npos) {
        if (Velora::Data::StageData::IsSafeFileName(url)) return true;
        why = "not a safe resource name";
        return false;
    }
    if (parsed.scheme != engine::WebScheme::Local) {
        why = parsed.problem.empty() ? "unsupported address" : parsed.problem;
        return false;
    }
    std::error_code code;
    const std::filesystem::path path = std::filesystem::weakly_canonical(parsed.localPath, code);
    if (!code && (IsInside(path, engine::Paths::persistentDataPath()) || IsInside(path, engine::Paths::cachePath()) ||
                  IsInside(path, engine::Paths::resourcesPath()))) {
        return true;
    }
    why = "a file outside the game's folders";
    return false;
}
