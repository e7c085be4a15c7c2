#include "platform/store/Preferences.h"

#include "platform/engine/Log.h"
#include "platform/engine/LogText.h"
#include "platform/engine/StaticReset.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/DurableWriter.h"
#include "platform/store/FileSystem.h"
#include "platform/store/JsonBytes.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <utility>
#include <limits>
#include <map>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

namespace {

using Json = nlohmann::json;
using Value = std::variant<int, float, std::string>;

constexpr int formatVersion = 1;
// Our own file is three levels deep; anything far deeper is not ours and would
// only cost memory to parse.
constexpr int maxNesting = 16;
constexpr const char* tag = "Preferences";
// How many copies of unreadable files stay for a look.
constexpr std::size_t keptCopies = 3;

DurableWriter& TheWriter() { return DurableWriter::Shared(); }

std::string FolderOf(const std::string& path) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

struct Store {
    std::map<std::string, Value, std::less<>> values;
    std::string path;
    // The values as the last save wrote them out, until they change: a
    // start saves the same store many times over.
    std::optional<std::string> text;
};

// Every change goes through here, so that the next save writes it out.
std::map<std::string, Value, std::less<>>& Changed(Store& store) {
    store.text.reset();
    return store.values;
}

Store& State() {
    static Store store;
    // Tests that reset every static get a clean store without knowing about it.
    static const bool registered = [] {
        StaticReset::Register([] { Preferences::Reset(); });
        return true;
    }();
    (void)registered;
    return store;
}

std::optional<Value> ParseInt(const Json& v) {
    if (!v.is_number_integer()) {
        return std::nullopt;
    }
    const auto wide = v.get<std::int64_t>();
    const bool fits = v.is_number_unsigned() ? v.get<std::uint64_t>() <= std::numeric_limits<int>::max()
                                             : wide >= std::numeric_limits<int>::min() &&
                                                   wide <= std::numeric_limits<int>::max();
    if (!fits) {
        return std::nullopt;
    }
    return Value(static_cast<int>(wide));
}

std::optional<Value> ParseFloat(const Json& v) {
    if (!v.is_number()) {
        return std::nullopt;
    }
    const double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) {
        return std::nullopt;
    }
    return Value(static_cast<float>(d));
}

std::optional<Value> ParseString(const Json& v) {
    if (!v.is_string()) {
        return std::nullopt;
    }
    return Value(v.get<std::string>());
}

struct TypeEntry {
    const char* name;
    std::optional<Value> (*parse)(const Json&);
};

// Indexed like Value's alternatives.
constexpr TypeEntry types[] = {{"int", ParseInt}, {"float", ParseFloat}, {"string", ParseString}};

std::optional<Value> ParseEntry(const Json& entry) {
    if (!entry.is_object() || !entry.contains("type") || !entry.contains("value") ||
        !entry["type"].is_string()) {
        return std::nullopt;
    }
    const std::string& type = entry["type"].get_ref<const std::string&>();
    for (const TypeEntry& t : types) {
        if (type == t.name) {
            return t.parse(entry["value"]);
        }
    }
    return std::nullopt;
}

// What reading a file gave besides its values.
struct Reading {
    std::string damage;               // why the file as a whole is not a store
    std::int64_t newerVersion = 0;    // set when a newer build wrote it
    std::vector<std::string> dropped;  // keys of entries that did not read
};

// A key may be anything: log at most a short, escaped form of it.
std::string Shown(std::string_view key) { return LogText::Short(key, 40); }

std::string DroppedList(const std::vector<std::string>& keys) {
    constexpr std::size_t named = 5;
    std::string list;
    for (std::size_t i = 0; i < keys.size() && i < named; ++i) list += (i ? ", \"" : "\"") + Shown(keys[i]) + "\"";
    if (keys.size() > named) list += " and " + std::to_string(keys.size() - named) + " more";
    return list;
}

// Fills values from the file's text with every entry that reads well.
Reading ParseStore(std::string_view text, std::map<std::string, Value, std::less<>>& values) {
    Reading reading;
    const Json root = JsonBytes::Parse(text, Preferences::maxFileBytes, &reading.damage, maxNesting);
    if (root.is_discarded()) return reading;
    const Json version = root.is_object() ? root.value("version", Json()) : Json();
    if (version.is_number_integer() && version.get<std::int64_t>() > formatVersion) {
        reading.newerVersion = version.get<std::int64_t>();
        return reading;
    }
    if (version != formatVersion || !root.contains("entries") || !root["entries"].is_object()) {
        reading.damage = "not a preferences file of version " + std::to_string(formatVersion);
        return reading;
    }
    for (const auto& [key, entry] : root["entries"].items()) {
        std::optional<Value> value = ParseEntry(entry);
        if (value) values.emplace(key, std::move(*value));
        else reading.dropped.push_back(key);
    }
    return reading;
}

// A copy set aside as "<file>.corrupt" (number 0) or "<file>.corrupt.<n>";
// nothing for any other name.
std::optional<std::uint64_t> CopyNumber(std::string_view name, std::string_view stem) {
    if (!name.starts_with(stem)) return std::nullopt;
    name.remove_prefix(stem.size());
    if (name.empty()) return 0;
    if (name.size() < 2 || name[0] != '.') return std::nullopt;
    std::uint64_t number = 0;
    const auto [end, failure] = std::from_chars(name.data() + 1, name.data() + name.size(), number);
    if (failure != std::errc() || end != name.data() + name.size() || number == 0) return std::nullopt;
    return number;
}

struct SetAside {
    std::uint64_t number;
    std::string name;
};

// The copies of path set aside so far (files and links only), oldest first.
std::vector<SetAside> CopiesSetAside(const std::string& path) {
    const std::filesystem::path file(path);
    const std::string stem = file.filename().string() + ".corrupt";
    std::vector<SetAside> copies;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(FolderOf(path), ec)) {
        const std::string name = entry.path().filename().string();
        const std::filesystem::file_status status = entry.symlink_status(ec);
        const bool plain = std::filesystem::is_regular_file(status) || std::filesystem::is_symlink(status);
        if (const auto number = CopyNumber(name, stem); number && plain) copies.push_back({*number, name});
    }
    std::sort(copies.begin(), copies.end(), [](const SetAside& a, const SetAside& b) { return a.number < b.number; });
    return copies;
}

// One past the newest copy, so that the numbers keep telling the order once
// the oldest are gone; never a name something already holds.
std::string CorruptName(const std::string& path) {
    const std::vector<SetAside> copies = CopiesSetAside(path);
    if (copies.empty()) return FileSystem::FreeName(path + ".corrupt");
    return FileSystem::FreeName(path + ".corrupt." + std::to_string(copies.back().number + 1));
}

// A file that breaks at every start would fill the folder: only the newest
// copies stay, and only names of that folder are ever deleted.
void KeepNewestCopies(const std::string& path) {
    const std::vector<SetAside> copies = CopiesSetAside(path);
    if (copies.size() <= keptCopies) return;
    const std::size_t dropped = copies.size() - keptCopies;
    for (std::size_t i = 0; i < dropped; ++i) FileSystem::DeleteInside(FolderOf(path), copies[i].name);
    Log::InfoF(tag, "{} older copies of {} set aside were removed; the newest {} are kept", dropped, path,
               keptCopies);
}

void MoveAside(const std::string& path, const std::string& reason) {
    const std::string aside = CorruptName(path);
    const bool moved = FileSystem::Rename(path, aside);
    Log::ErrorF(tag, "{} is unreadable ({}); {}, starting with empty preferences", path, reason,
                moved ? "moved aside to " + aside : "could not move it aside");
    if (moved) KeepNewestCopies(path);
}

// Out of the way under a name of its own, for the build that wrote it.
void KeepNewer(const std::string& path, std::int64_t version) {
    const std::string aside = FileSystem::FreeName(path + ".v" + std::to_string(version));
    const bool moved = FileSystem::Rename(path, aside);
    Log::ErrorF(tag,
                "{} was written by a newer version of the game (preferences version {}, this build reads {}); {}, "
                "starting with empty preferences",
                path, version, formatVersion, moved ? "kept as " + aside : "could not keep it aside");
}

// The entries that did not read go with the next save: a copy keeps them.
void CopyAside(const std::string& path, const std::string& text, const std::vector<std::string>& dropped) {
    const std::string aside = CorruptName(path);
    std::string error;
    const bool copied = AtomicFile::Write(aside, text, &error);
    Log::ErrorF(tag, "{}: unreadable {} {} left out, the other preferences kept; {}", path,
                dropped.size() == 1 ? "entry" : "entries", DroppedList(dropped),
                copied ? "the file as it was is copied to " + aside : "no copy of it could be kept: " + error);
    if (copied) KeepNewestCopies(path);
}

Json ToJson(const Value& value) {
    Json entry;
    entry["type"] = types[value.index()].name;
    std::visit([&entry](const auto& v) { entry["value"] = v; }, value);
    return entry;
}

std::string Serialized(const std::map<std::string, Value, std::less<>>& values) {
    Json entries = Json::object();
    for (const auto& [key, value] : values) {
        entries[key] = ToJson(value);
    }
    const Json root = {{"version", formatVersion}, {"entries", std::move(entries)}};
    // Bad UTF-8 from a caller must not throw here; it is written replaced.
    return root.dump(1, '\t', false, Json::error_handler_t::replace);
}

template <class T>
T GetTyped(const std::string& key, T def) {
    const auto& values = State().values;
    const auto it = values.find(key);
    if (it == values.end()) {
        return def;
    }
    const T* typed = std::get_if<T>(&it->second);
    return typed != nullptr ? *typed : def;
}

}  // namespace

bool Preferences::Open(const std::string& filePath) {
    // What is on its way to disk lands before the file is read.
    TheWriter().Flush(State().path);
    Store& store = State();
    Changed(store).clear();
    store.path = filePath;
    if (!FileSystem::Exists(filePath)) {
        return true;
    }
    std::string error;
    const std::optional<std::string> text = AtomicFile::Read(filePath, maxFileBytes, &error);
    if (!text) {
        MoveAside(filePath, error);
        return false;
    }
    const Reading reading = ParseStore(*text, store.values);
    if (reading.newerVersion > 0) {
        KeepNewer(filePath, reading.newerVersion);
        return false;
    }
    if (!reading.damage.empty()) {
        Changed(store).clear();
        MoveAside(filePath, reading.damage);
        return false;
    }
    if (!reading.dropped.empty()) CopyAside(filePath, *text, reading.dropped);
    else TheWriter().Remember(filePath, *text);
    return true;
}

bool Preferences::Save() {
    Store& store = State();
    if (store.path.empty()) {
        Log::Error(tag, "cannot save: no preferences file was opened");
        return false;
    }
    if (!store.text) store.text = Serialized(store.values);
    const std::string& text = *store.text;
    if (text.size() > maxFileBytes) {
        Log::ErrorF(tag, "cannot save {}: {} bytes is more than the {} allowed", store.path, text.size(),
                    maxFileBytes);
        return false;
    }
    // Written at the next dispatcher drain, or at Flush, whichever comes first.
    DurableWriter::SaveSoon(store.path, text, tag);
    return true;
}

bool Preferences::Flush() { return TheWriter().Flush(State().path); }

void Preferences::SetInt(const std::string& key, int value) {
    Changed(State()).insert_or_assign(key, Value(value));
}

void Preferences::SetFloat(const std::string& key, float value) {
    // JSON has no NaN or infinity, so such a value could not be saved and read back.
    if (!std::isfinite(value)) {
        Log::WarningF(tag, "ignoring non-finite value for \"{}\"", key);
        return;
    }
    Changed(State()).insert_or_assign(key, Value(value));
}

void Preferences::SetString(const std::string& key, std::string value) {
    Changed(State()).insert_or_assign(key, Value(std::move(value)));
}

int Preferences::GetInt(const std::string& key, int def) {
    return GetTyped<int>(key, def);
}

float Preferences::GetFloat(const std::string& key, float def) {
    return GetTyped<float>(key, def);
}

std::string Preferences::GetString(const std::string& key, std::string def) {
    return GetTyped<std::string>(key, std::move(def));
}

bool Preferences::HasKey(const std::string& key) {
    return State().values.contains(key);
}

void Preferences::DeleteKey(const std::string& key) {
    Changed(State()).erase(key);
}

void Preferences::DeleteAll() {
    Changed(State()).clear();
}

const std::string& Preferences::filePath() {
    return State().path;
}

void Preferences::Reset() {
    TheWriter().Flush(State().path);
    State() = Store{};
}

}  // namespace engine
