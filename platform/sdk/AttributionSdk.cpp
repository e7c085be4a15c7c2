/*
 * Keeps an app id and an install id in memory once started, and appends each tracked event as one
 * JSON record to a log in the data folder. Start has to succeed before TrackEvent records
 * anything. The install id is looked for among the writes still pending, then in its file, and is
 * otherwise made from random digits and saved. Reset flushes that save and empties the statics, so
 * the next Start looks the id up again.
 */
#include "platform/sdk/AttributionSdk.h"

#include "platform/engine/Log.h"
#include "platform/engine/Paths.h"
#include "platform/engine/StaticReset.h"
#include "platform/engine/WallClock.h"
#include "platform/sdk/JsonLines.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/DurableWriter.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <random>

namespace sdk {
namespace {

constexpr const char* Tag = "AttributionSdk";
constexpr std::size_t InstallIdLength = 32;

std::string userId;
std::string appId;
bool started = false;
const engine::StaticReset::Entry resetAttribution{&AttributionSdk::Reset};

// Accepts exactly 32 lower-case hex digits, the form NewInstallId makes. isxdigit also takes 'A'
// to 'F', hence the isupper test; a file ending in a newline has 33 characters and fails. The
// unsigned char parameter matters, because the cctype functions are undefined for negative values.
bool IsInstallId(const std::string& text) {
    return text.size() == InstallIdLength &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c) && !std::isupper(c); });
}

std::string NewInstallId() {
    std::random_device device;
    std::uniform_int_distribution<unsigned> nibble(0, 15);
    std::string id;
    // Each draw from 0 to 15 picks one digit, so 32 draws give 128 random bits.
    for (std::size_t i = 0; i < InstallIdLength; ++i) id += "0123456789abcdef"[nibble(device)];
    return id;
}

std::string InstallIdPath() { return engine::Paths::persistentDataPath() + "/" + AttributionSdk::InstallIdName; }

// The kept id, or a new one written in its place.
std::string KeptInstallId() {
    const std::string path = InstallIdPath();
    // An id made moments ago may still be on its way to disk.
    std::optional<std::string> kept = engine::DurableWriter::Shared().Unwritten(path);
    if (!kept) kept = engine::AtomicFile::Read(path, 256);
    if (kept) {
        if (IsInstallId(*kept)) return *kept;
        engine::Log::WarningF(Tag, "the install id in {} is unreadable; a new one is made", path);
    }
    // Written durably off the main thread with the frame's other saves: the
    // first start would otherwise wait for the disk twice here.
    std::string id = NewInstallId();
    engine::DurableWriter::SaveSoon(path, id, Tag);
    return id;
}

long long NowMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(engine::WallClock::Now().time_since_epoch()).count();
}

}  // namespace

const std::string& AttributionSdk::UserId() { return userId; }
const std::string& AttributionSdk::AppId() { return appId; }
bool AttributionSdk::IsStarted() { return started; }

bool AttributionSdk::Start(const std::string& id) {
    // Tested before the empty check, so once started even an empty or different id returns true
    // and the first app id stays until Reset.
    if (started) return true;
    if (id.empty()) {
        engine::Log::Error(Tag, "no app id: the attribution service does not start");
        return false;
    }
    appId = id;
    userId = KeptInstallId();
    started = true;
    engine::Log::InfoF(Tag, "started for {}; nothing is delivered, events are recorded in {}", appId, LogPath());
    return true;
}

std::string AttributionSdk::LogPath() { return engine::Paths::persistentDataPath() + "/" + LogName; }

bool AttributionSdk::TrackEvent(const std::string& name, const std::map<std::string, std::string>& values) {
    if (!started) {
        engine::Log::WarningF(Tag, "not started: {} is dropped", name);
        return false;
    }
    // The time is taken when the event is tracked, in milliseconds since the clock's epoch.
    const nlohmann::json record = {{"event", name},
                                   {"values", values},
                                   {"app_id", appId},
                                   {"time_ms", NowMilliseconds()},
                                   {"delivered", false}};
    return JsonLines(LogPath()).Append(record);
}

void AttributionSdk::Reset() {
    // The id on its way to disk lands before anyone looks at the folder again.
    engine::DurableWriter::Shared().Flush(InstallIdPath());
    userId.clear();
    appId.clear();
    started = false;
}

}  // namespace sdk
