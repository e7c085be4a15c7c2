#include "services/AnalyticsManager.h"

#include "devtools/DebugMode.h"
#include "platform/engine/Log.h"
#include "platform/engine/StaticReset.h"
#include "services/AppServicesHelper.h"
#include "services/EventNaming.h"

#include <cmath>
#include <exception>

std::vector<AnalyticsEvent> AnalyticsManager::sentEvents;

namespace {
constexpr std::string_view Tag = "AnalyticsManager";

const engine::StaticReset::Entry resetStatics{&AnalyticsManager::ResetStatics};

std::string Describe(const AnalyticsParams& parameters) {
    std::string text = "{";
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        if (i > 0) text += ",";
        text += "\"" + parameters[i].first + "\": [" + ToText(parameters[i].second) + "]";
    }
    return text + "}";
}
}  // namespace

void AnalyticsManager::ResetStatics() {
    sentEvents.clear();
}

void AnalyticsManager::OnCreated() { SetInstance(this); }

std::string AnalyticsManager::NormaliseName(const std::string& eventName) {
    const std::string cut = EventNaming::Cut(eventName, EventNaming::MaxNameLength);
    if (cut.find('_') != std::string::npos) return EventNaming::Lower(cut);
    return EventNaming::SnakeCase(cut);
}

void AnalyticsManager::LogEvent(const std::string& eventName, const AnalyticsParams& parameters) {
    try {
        if (eventName.empty()) {
            engine::Log::Warning(Tag, "eventName IsNullOrEmpty");
            return;
        }
        const std::string name = NormaliseName(eventName);
        if (DebugMode::isDebugMode) {
            engine::Log::Info(Tag, parameters.empty() ? name : name + "\n" + Describe(parameters));
            return;
        }
        if (sentEvents.size() >= AppServicesHelper::MaxRecordedEvents) sentEvents.erase(sentEvents.begin());
        sentEvents.push_back({name, parameters});
        AppServicesHelper::LogEvent(name, parameters);
    } catch (const std::exception& e) {
        engine::Log::ErrorF(Tag, "LogEvent {}: {}", eventName, e.what());
    }
}

bool AnalyticsManager::IsFirstTime() { return false; }

AnalyticsParams AnalyticsManager::UserParams() { return {}; }

AnalyticsParams AnalyticsManager::BaseParams() { return {}; }

AnalyticsParams AnalyticsManager::logStage() { return {}; }

void AnalyticsManager::LogLoadTime(const std::string& eventName, float seconds) {
    LogEvent(eventName, {{"is_first_time", IsFirstTime()}, {"in_seconds", static_cast<int>(seconds)}});
}

void AnalyticsManager::LogLoadGameContentFail(const std::string& id, const std::string& url, const std::string& error) {
    LogEvent("load_game_content_fail", {{"id", id}, {"url", url}, {"error", error.empty() ? "unknow" : error}});
}

void AnalyticsManager::LogOpen(const std::string& from) {
    // The opening events carry the user's data; without a save there is none to send.
    engine::Log::InfoF(Tag, "LogOpen {}: no user data", from);
}

void AnalyticsManager::LogGameStage(GameState state) {
    AnalyticsParams parameters = BaseParams();
    parameters.emplace_back("state", std::string(ToString(state)));
    LogEvent("GameStage", parameters);
}

// The stage events below need the current stage and the user's data.
void AnalyticsManager::LogFirstTime(const std::string& name, const AnalyticsParams& parameters) {
    if (IsFirstTime()) LogEvent(name, parameters);
}

void AnalyticsManager::LogStageStart() {}

void AnalyticsManager::LogStagePopulated() {}

void AnalyticsManager::LogStageHardest() {}

void AnalyticsManager::LogStageFail() {}

void AnalyticsManager::LogStageComplete() {}
