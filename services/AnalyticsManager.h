#pragma once
#include "core/GameState.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"
#include "platform/engine/StaticInstance.h"
#include "services/AdEvent.h"
#include "services/AdType.h"
#include "services/AnalyticsValue.h"

#include <cstdint>
#include <string>
#include <vector>

struct GameData;
namespace Velora::Data {
struct ItemData;
}

// The game's analytics front. Every game event passes through LogEvent,
// which turns the name into lower snake case and sends it to the engine's
// own analytics (recorded here) and to the app services. Around that it
// builds the user, base and stage parameter sets (empty while the save's
// user or the current stage is missing), keeps the trail of the player's
// last actions, and turns game states, ad statuses, the first start, going
// to the background, coming back and quitting into events.
class AnalyticsManager : public engine::Component, public engine::StaticInstance<AnalyticsManager> {
public:
    // The trail keeps only its last this many characters.
    static constexpr std::size_t MaxActionListLength = 100;
    // The opening events wait this long for the app services.
    static constexpr float OpenWaitSeconds = 5.0f;
    // Earn and spend reports above this are not sent.
    static constexpr int MaxCurrencyReport = 99999;
    // Preference keys of the earn and spend totals already reported.
    static constexpr const char* ReportedEarnKey = "analytics_coin_earn_reported";
    static constexpr const char* ReportedSpendKey = "analytics_coin_spend_reported";

    // "=>action" pieces, lower-cased; empty at every start of the app.
    static std::string actionList;
    // Watched to the end since the app started.
    static int totalAdInterstitalInSession;
    static int totalAdVideoRewardInSession;

    // The app went to the background while an ad was on screen.
    bool pauseToShowingAds = false;

    // In developer mode events only go to the console. Parameters that hold
    // one of the install's identifiers are dropped, never sent.
    static void LogEvent(const std::string& eventName, const AnalyticsParams& parameters = {});
    // Appends to the trail and sends it; an empty action does nothing.
    static void LastAction(const std::string& action, const std::string& itemId = {});
    // The opening events, once the app services are available (at most 5 s on).
    static void LogOpen(const std::string& from);
    // "is_first_time" and whole "in_seconds".
    static void LogLoadTime(const std::string& eventName, float seconds);
    static void LogItem(const Velora::Data::ItemData* item);
    static void LogGameStage(GameState state);
    // Never fails to its caller; an empty error reads "unknow".
    static void LogLoadGameContentFail(const std::string& id, const std::string& url, const std::string& error);
    static void LogFirstTime(const std::string& name, const AnalyticsParams& parameters);
    // A new parameter set of the current stage on every read.
    static AnalyticsParams logStage();
    static void LogStageStart();
    static void LogStagePopulated();
    static void LogStageHardest();
    static void LogStageFail();
    static void LogStageComplete();
    // The quit events, then the coins earned and spent since the last report.
    static void LogQuit(const std::string& scene, const std::string& placement);
    static void LogEarnVirtualCurrency(int value, const std::string& name);
    static void LogSpendVirtualCurrency(int value, const std::string& name);
    static void LogLevelUp();
    static void LogAction(const std::string& action);

    // GameStage -> game_stage, loadInToGame -> load_in_to_game; a name with
    // "_" is only lower-cased; cut to 32 characters first.
    static std::string NormaliseName(const std::string& eventName);
    // Whether this is the profile's first start, as the save load found it.
    static bool IsFirstTime();

    // What reached the engine's analytics, oldest first (the newest 1000).
    static const std::vector<AnalyticsEvent>& SentEvents() { return sentEvents; }

    // Listeners, public for the scene wiring and tests.
    static void OnGameStateChanged(GameState current, GameState last);
    static void OnDataLoaded(GameData& data);
    static void OnAdStateChanged(AdType type, AdEvent event, const std::string& placement, const std::string& item);
    void OnBackground();
    void OnReturn();
    void OnQuit();

    static void ResetStatics();

protected:
    void OnCreated() override;
    void OnAppPause(bool paused) override;
    void OnAppQuit() override;

private:
    static bool HasUser();
    static AnalyticsParams UserParams();
    static AnalyticsParams BaseParams();
    static void LogAdEvents(AdType type, AdEvent event, const std::string& placement, const std::string& itemId);
    static void CountAdSuccess(AdType type);
    // The user properties the app services keep of the profile.
    static void SetUserProperties();
    // The part of a lifetime total not reported yet; remembers the total.
    static int Unreported(const char* key, std::int32_t total);
    engine::Routine OpenRoutine(std::string from);

    static std::vector<AnalyticsEvent> sentEvents;
};
