#pragma once
// The ad network that runs inside the game in place of a phone's: it fills
// loads by its settings, counts a shown ad down on the time it is given, and
// reports each step through the network's events, on the caller's thread or
// from a worker thread. All calls come from one thread (the game's).
#include "platform/sdk/AdNetworkEvents.h"
#include "platform/sdk/AdNetworkTypes.h"
#include "platform/sdk/LocalAdSettings.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sdk {

class LocalAdNetwork {
public:
    LocalAdNetwork(LocalAdSettings settings, AdNetworkEvents& events);
    // Lets the worker raise what it was handed first.
    ~LocalAdNetwork();
    LocalAdNetwork(const LocalAdNetwork&) = delete;
    LocalAdNetwork& operator=(const LocalAdNetwork&) = delete;

    // A start that the settings fail leaves the network unstarted: its loads
    // fail with the init text.
    void Init();
    bool started() const { return isStarted; }
    int starts() const { return startCount; }

    bool IsRewardedVideoAvailable() const { return rewardedAvailable; }
    void ShowRewardedVideo(const std::string& placement);
    bool IsInterstitialReady() const { return interstitialReady; }
    void LoadInterstitial();
    void ShowInterstitial(const std::string& placement);

    // The app's pause state: nothing counts down while paused.
    void SetPause(bool paused) { isPaused = paused; }
    void Update(float seconds);
    // Whether Update has nothing to do: no count-down runs and no timer waits.
    bool Idle() const { return timers.empty() && !(showing && showing->view.secondsLeft > 0.0f); }
    // Called once it may have something to do again: a timer starts, an ad shows.
    std::function<void()> onBusy;
    // The player's close button.
    void Close();
    std::optional<LocalAdView> Showing() const;

    // Waits until the worker has raised everything it was handed.
    void Flush();

    const LocalAdSettings& settings() const { return config; }

private:
    struct Timer {
        float left;
        std::function<void()> action;
    };
    struct Show {
        LocalAdView view;
        std::uint64_t id = 0;
    };
    class Worker;

    void After(float seconds, std::function<void()> action);
    // Hands one report to the answering thread.
    void Raise(std::function<void()> report);
    // The fill for the next load of a kind; the last letter repeats.
    bool NextFill(const std::string& fill, std::size_t& position) const;
    void StartRewardedLoad();
    void FinishRewardedLoad();
    void FinishInterstitialLoad();
    void Begin(AdKind kind, const std::string& placement);
    void EndCountDown();
    void CloseShow(bool lateReward);
    void RaiseRewarded(const std::string& placement);
    AdNetworkError NotStartedError() const;

    LocalAdSettings config;
    AdNetworkEvents& events;
    std::unique_ptr<Worker> worker;
    std::vector<Timer> timers;
    std::optional<Show> showing;
    std::uint64_t nextShowId = 1;
    std::size_t rewardedLoads = 0;
    std::size_t interstitialLoads = 0;
    int startCount = 0;
    bool isStarted = false;
    bool initFailed = false;
    bool isPaused = false;
    bool rewardedAvailable = false;
    bool rewardedLoading = false;
    bool interstitialReady = false;
    bool interstitialLoading = false;
};

}  // namespace sdk
