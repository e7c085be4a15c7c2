/*
 * Keeps string entries as one JSON object in a single file. Nothing is cached: Get loads the file
 * and looks the key up, while Set and Delete load it, change the object and write the whole of it
 * back. Both directions use the same size cap.
 */
#include "platform/sdk/Keychain.h"

#include "platform/engine/Log.h"
#include "platform/engine/Paths.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/FileSystem.h"
#include "platform/store/JsonBytes.h"

#include <nlohmann/json.hpp>

namespace sdk {
namespace {

constexpr std::string_view tag = "Keychain";

// Answers an object on every path, so callers can use find, operator[] and erase without checking
// the type. A missing file is the normal first run and is not logged.
nlohmann::json Load() {
    const std::string path = Keychain::Path();
    if (path.empty() || !engine::FileSystem::Exists(path)) return nlohmann::json::object();
    std::string error;
    const std::optional<std::string> text = engine::AtomicFile::Read(path, Keychain::MaxFileBytes, &error);
    // A failed read gives a null value, so the one check below catches a failed read, a failed
    // parse and valid JSON of another kind, such as an array.
    nlohmann::json entries = text ? engine::JsonBytes::Parse(*text, Keychain::MaxFileBytes, &error) : nlohmann::json();
    if (!entries.is_object()) {
        engine::Log::ErrorF(tag, "The keychain '{}' does not read ({}): it is taken as empty", path,
                            text && !entries.is_discarded() ? "not a JSON object" : error);
        return nlohmann::json::object();
    }
    return entries;
}

// Through a temporary made 0600 before any byte goes in, as every file of
// the game: a secret is never readable by others, not even for a moment.
bool Store(const nlohmann::json& entries) {
    const std::string path = Keychain::Path();
    if (path.empty()) {
        engine::Log::Error(tag, "No state folder is set: the keychain is not written");
        return false;
    }
    const std::string bytes = entries.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // Checked before the file is touched: the old entries survive a refusal, and Load would not
    // accept a larger file.
    if (bytes.size() > Keychain::MaxFileBytes) {
        engine::Log::ErrorF(tag, "The keychain would grow past {} bytes: the entry is not kept", Keychain::MaxFileBytes);
        return false;
    }
    std::string error;
    // The write is tried only once the folder exists.
    if (engine::FileSystem::CreateDirectories(engine::Paths::statePath(), &error) &&
        engine::AtomicFile::Write(path, bytes, &error))
        return true;
    engine::Log::ErrorF(tag, "Cannot write the keychain '{}': {}", path, error);
    return false;
}

}  // namespace

std::string Keychain::Path() {
    // "/data/state//" gives "/data/state/keychain". The loop stops at one character, so a folder
    // of slashes alone ends as "/" and is refused below.
    std::string folder = engine::Paths::statePath();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    // Never the working folder: without a state folder there is no keychain.
    return folder.empty() || folder == "/" ? std::string() : folder + "/" + FileName;
}

std::optional<std::string> Keychain::Get(const std::string& key) {
    const nlohmann::json entries = Load();
    const auto found = entries.find(key);
    // An entry that is not a string reads as absent; get<std::string>() would throw on it.
    if (found == entries.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

bool Keychain::Set(const std::string& key, const std::string& value) {
    // Sizes are in bytes, and an empty value is allowed. The log gets the sizes only, not the key
    // or the value.
    if (key.empty() || key.size() > MaxKeyBytes || value.size() > MaxValueBytes) {
        engine::Log::ErrorF(tag, "Refused an entry of {} and {} bytes: keys are 1-{}, values up to {}", key.size(),
                            value.size(), MaxKeyBytes, MaxValueBytes);
        return false;
    }
    nlohmann::json entries = Load();
    entries[key] = value;
    return Store(entries);
}

bool Keychain::Delete(const std::string& key) {
    nlohmann::json entries = Load();
    // Deleting an absent key succeeds without writing, even when there is no state folder.
    if (entries.erase(key) == 0) return true;
    return Store(entries);
}

}  // namespace sdk
