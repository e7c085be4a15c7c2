#pragma once
#include "core/GameState.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/StaticInstance.h"
#include "services/AnalyticsValue.h"

#include <string>
#include <vector>

// The game's analytics front. Every game event passes through LogEvent,
// which turns the name into lower snake case and sends it to the engine's
// own analytics (recorded here) and to the app services. The user, base and
// stage parameter sets are empty until the save's user and stage data exist,
// and the events that need them are skipped meanwhile.
class AnalyticsManager : public engine::Component, public engine::StaticInstance<AnalyticsManager> {
public:
    // In developer mode events only go to the console.
    static void LogEvent(const std::string& eventName, const AnalyticsParams& parameters = {});
    // "is_first_time" and whole "in_seconds".
    static void LogLoadTime(const std::string& eventName, float seconds);
    // Never fails to its caller; an empty error reads "unknow".
    static void LogLoadGameContentFail(const std::string& id, const std::string& url, const std::string& error);
    static void LogOpen(const std::string& from);
    static void LogGameStage(GameState state);
    static void LogFirstTime(const std::string& name, const AnalyticsParams& parameters);
    // A new parameter set of the current stage on every read.
    static AnalyticsParams logStage();
    static void LogStageStart();
    static void LogStagePopulated();
    static void LogStageHardest();
    static void LogStageFail();
    static void LogStageComplete();

    // GameStage -> game_stage, loadInToGame -> load_in_to_game; a name with
    // "_" is only lower-cased; cut to 32 characters first.
    static std::string NormaliseName(const std::string& eventName);

    // What reached the engine's analytics, oldest first.
    static const std::vector<AnalyticsEvent>& SentEvents() { return sentEvents; }

    static void ResetStatics();

protected:
    void OnCreated() override;

private:
    static AnalyticsParams UserParams();
    static AnalyticsParams BaseParams();
    // Whether this is the player's first run; unknown (false) until the save exists.
    static bool IsFirstTime();

    static std::vector<AnalyticsEvent> sentEvents;
};
