/*
 * Counts ad, session and level-up events and reports them, together with profile snapshots, to the
 * attribution SDK. The first frame starts the SDK and reads the counts from the preferences into
 * one shared table; until that table exists, Log sends nothing. Log then raises and saves a count
 * through SetEvent, sends the plain event and asks NumberedName whether a second, numbered one
 * goes out too. LogUser is a separate path that needs an instance but not the table.
 */
#include "services/AttributionHelper.h"

#include "core/UserData.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/StaticReset.h"
#include "platform/engine/WallClock.h"
#include "platform/sdk/AttributionSdk.h"
#include "platform/store/Preferences.h"
#include "services/EventNaming.h"

#include <fmt/format.h>

#include <chrono>
#include <exception>
#include <limits>

std::string AttributionHelper::consoleTag;
// No value means the counts were not loaded, which is different from a loaded table whose counts
// are all 0.
std::optional<std::map<AttributionEvent, int>> AttributionHelper::eventDic;

namespace {
// The console lines carry their own tag, the component's object name.
constexpr std::string_view Tag = "";

const engine::StaticReset::Entry resetStatics{&AttributionHelper::ResetStatics};

// Past its free counts an event is sent only at every step-th count.
struct Thinning {
    AttributionEvent id;
    int freeUpTo;
    int step;
};

constexpr Thinning thinning[] = {
    {AttributionEvent::ad_interstitial_show, 4, 5}, {AttributionEvent::ad_interstitial_click, 4, 5},
    {AttributionEvent::ad_videorewared_show, 4, 5}, {AttributionEvent::ad_videorewared_click, 4, 5},
    {AttributionEvent::ad_banner_show, 9, 10},      {AttributionEvent::ad_banner_click, 9, 10},
};

// With freeUpTo 4 and step 5, counts 1 to 5 pass, 6 to 9 are held back and 10 passes; the banner
// events pass up to 10 and then at 20, 30 and so on. An event without a row is not thinned.
bool ThinnedOut(AttributionEvent id, int count) {
    for (const Thinning& t : thinning)
        if (t.id == id) return count > t.freeUpTo && count % t.step != 0;
    return false;
}

bool IsCountOnly(AttributionEvent id) { return id == AttributionEvent::session || id == AttributionEvent::level_up; }

// The result keeps its fraction: 36 hours give 1.5, which UserValues prints with one decimal.
double DaysSince(engine::WallClock::TimePoint then) {
    const auto hours = std::chrono::duration<double, std::ratio<3600>>(engine::WallClock::Now() - then).count();
    return hours / 24.0;
}

}  // namespace

void AttributionHelper::ResetStatics() {
    consoleTag.clear();
    eventDic.reset();
}

void AttributionHelper::OnCreated() {
    consoleTag = "[" + gameObject().name() + "] ";
    SetInstance(this);
}

void AttributionHelper::OnFirstFrame() {
    // In this order, loading the table cannot open Log for sending before the SDK has been
    // started.
    sdk::AttributionSdk::Start(appId);
    LoadEvent();
}

void AttributionHelper::OnAppQuit() {
    // Log saves as it counts, so this write matters for counts raised through SetEvent without
    // autoSave.
    if (eventDic) SaveEvent();
}

void AttributionHelper::Send(const std::string& name, const Values& values) {
    sdk::AttributionSdk::TrackEvent(name, values);
}

AttributionHelper::Values AttributionHelper::UserValues(UserData& user) {
    return {{"session", std::to_string(user.session())},
            {"total_play", std::to_string(user.totalPlay())},
            {"total_ad_rewarded", std::to_string(user.totalAdRewarded())},
            {"total_ad_interstitial", std::to_string(user.totalAdInterstitial())},
            {"total_days_plays", fmt::format("{:.1f}", DaysSince(user.fistTimeOpen()))},
            {"current_version", std::to_string(user.versionCurrent())},
            {"install_version", std::to_string(user.versionInstall())},
            {"ab_testing", user.abTesting()}};
}

void AttributionHelper::LogUser(const std::string& eventName, UserData* user) {
    if (!user || !instance()) return;
    try {
        Send(EventNaming::Lower(eventName), UserValues(*user));
        engine::Log::Info(Tag, consoleTag + "LogUser " + eventName);
    } catch (const std::exception& e) {
        engine::Log::ErrorF(Tag, "{}LogUser {}: {}", consoleTag, eventName, e.what());
    }
}

// ad_banner_show gives ad_banner_show_3 at count 3, an empty text at 12 and ad_banner_show_n at
// 20, so the service sees at most eleven numbered names per event.
std::string AttributionHelper::NumberedName(AttributionEvent id, int count) {
    if (ThinnedOut(id, count)) return {};
    return fmt::format("{}_{}", ToString(id), count <= 10 ? std::to_string(count) : std::string("n"));
}

void AttributionHelper::Log(AttributionEvent id) {
    try {
        // A count of 0 means the table is not there: a numbered "_0" would be a lie.
        const int count = SetEvent(id, true);
        // SetEvent has already raised and saved the count here, so a Send that throws further down
        // does not undo it.
        if (count <= 0) {
            engine::Log::WarningF(Tag, "{}Log {}: the counts are not loaded; nothing is sent", consoleTag, ToString(id));
            return;
        }
        const std::string name(ToString(id));
        // Both sends carry the exact count under the plain event name, so it is still readable
        // when the numbered name ends in "n".
        const Values values{{name, std::to_string(count)}};
        Send(name, values);
        if (IsCountOnly(id)) {
            engine::Log::InfoF(Tag, "{}Log {} {}", consoleTag, name, count);
            return;
        }
        const std::string numbered = NumberedName(id, count);
        if (numbered.empty()) {
            engine::Log::InfoF(Tag, "{}Log {}_{} RETURN {}", consoleTag, name, count <= 10 ? std::to_string(count) : "N",
                               count);
            return;
        }
        Send(numbered, values);
        engine::Log::InfoF(Tag, "{}Log {} {}", consoleTag, numbered, count);
    } catch (const std::exception& e) {
        engine::Log::ErrorF(Tag, "{}Log {}", consoleTag, e.what());
    }
}

void AttributionHelper::LoadEvent() {
    std::map<AttributionEvent, int> table;
    for (const AttributionEvent id : AllAttributionEvents) {
        // The try sits inside the loop so that one failing read leaves out just that event:
        // SetEvent then answers 0 for it, and SaveEvent does not overwrite its stored count.
        try {
            table[id] = engine::Preferences::GetInt(std::string(ToString(id)), 0);
        } catch (const std::exception& e) {
            engine::Log::ErrorF(Tag, "{}LoadEvent {}: {}", consoleTag, ToString(id), e.what());
        }
    }
    // Loading again replaces the table, so counts raised without autoSave and not yet saved would
    // be lost.
    eventDic = std::move(table);
}

int AttributionHelper::SetEvent(AttributionEvent id, bool autoSave) {
    if (!eventDic) return 0;
    const auto found = eventDic->find(id);
    if (found == eventDic->end()) return 0;
    // Counts never wrap to negative.
    if (found->second < std::numeric_limits<int>::max()) ++found->second;
    if (autoSave) {
        engine::Preferences::SetInt(std::string(ToString(id)), found->second);
        engine::Preferences::Save();
    }
    return found->second;
}

void AttributionHelper::SaveEvent() {
    if (!eventDic) return;
    for (const auto& [id, count] : *eventDic) engine::Preferences::SetInt(std::string(ToString(id)), count);
    engine::Preferences::Save();
}
