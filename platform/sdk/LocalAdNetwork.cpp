/*
 * Plays rewarded and interstitial ads on timers that Update advances. A show runs from Begin
 * through EndCountDown to CloseShow, unless the player closes it sooner. Rewarded ads load by
 * themselves after a good start and after each show, while interstitials load only when asked. The
 * network's state is changed by its own calls and timers; with a worker, just the raising of
 * events moves to the other thread.
 */
#include "platform/sdk/LocalAdNetwork.h"

#include "platform/engine/Log.h"

#include <fmt/format.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace sdk {
namespace {

constexpr std::string_view Tag = "LocalAdNetwork";
constexpr int NoFillCode = 509;
constexpr int NotStartedCode = 508;
// How long a no-fill waits before the network tries again.
constexpr float NoFillRetrySeconds = 5.0f;
// How long after the close a late reward arrives.
constexpr float LateRewardSeconds = 0.2f;

}  // namespace

// One thread that raises reports in the order they were handed over.
class LocalAdNetwork::Worker {
public:
    Worker() : thread([this] { Run(); }) {}
    // The flag is set under the lock so that Run cannot miss it between testing its condition and
    // going to sleep. The join then waits for the reports still queued.
    ~Worker() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        thread.join();
    }
    void Post(std::function<void()> report) {
        {
            std::lock_guard lock(mutex);
            queue.push_back(std::move(report));
        }
        wake.notify_all();
    }
    // An empty queue is not enough, since the last report may have been taken out and still be
    // running; busy covers that gap. A report must not call this: it would wait for its own end.
    void Flush() {
        std::unique_lock lock(mutex);
        idle.wait(lock, [this] { return queue.empty() && !busy; });
    }

private:
    void Run() {
        std::unique_lock lock(mutex);
        while (true) {
            wake.wait(lock, [this] { return stopping || !queue.empty(); });
            // Reached with an empty queue only when stopping, so everything posted before the stop
            // is raised first.
            if (queue.empty()) return;
            std::function<void()> report = std::move(queue.front());
            queue.pop_front();
            busy = true;
            // Reports run unlocked, so the game's thread, or the report itself, can post more
            // meanwhile.
            lock.unlock();
            report();
            lock.lock();
            busy = false;
            idle.notify_all();
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<std::function<void()>> queue;
    bool stopping = false;
    bool busy = false;
    // Declared last, so it starts after the mutex, conditions, queue and flags that Run uses have
    // been built.
    std::thread thread;
};

// The events are held by reference and must outlive the network, whose destructor may still raise
// queued reports.
LocalAdNetwork::LocalAdNetwork(LocalAdSettings settings, AdNetworkEvents& events)
    : config(std::move(settings)), events(events) {
    if (config.worker) worker = std::make_unique<Worker>();
}

// Joins the worker while the other members still exist, as queued reports reach events through
// this. It is defined here because Worker is incomplete in the header.
LocalAdNetwork::~LocalAdNetwork() { worker.reset(); }

void LocalAdNetwork::Init() {
    ++startCount;
    // With initFailures at 2, starts 1 and 2 fail and start 3 succeeds.
    initFailed = startCount <= config.initFailures;
    isStarted = !initFailed;
    engine::Log::InfoF(Tag, "Start {}: {}", startCount, isStarted ? "ready" : config.initText);
    if (isStarted) StartRewardedLoad();
}

void LocalAdNetwork::ShowRewardedVideo(const std::string& placement) {
    // A show asked for while another is up is dropped without any event.
    if (showing) return;
    if (!isStarted || !rewardedAvailable) {
        const AdNetworkError error = isStarted ? AdNetworkError{NoFillCode, "No ads to show"} : NotStartedError();
        Raise([this, error] { events.rewardedShowFailed.Raise(error); });
        return;
    }
    // The ad is used up even if the show then fails, so listeners hear of the lost availability
    // before the failure, and a new load starts either way.
    rewardedAvailable = false;
    Raise([this] { events.rewardedAvailabilityChanged.Raise(false); });
    if (config.outcome == LocalAdOutcome::ShowFailure) {
        const AdNetworkError error{config.failCode, config.failText};
        Raise([this, error] { events.rewardedShowFailed.Raise(error); });
        StartRewardedLoad();
        return;
    }
    Begin(AdKind::Rewarded, placement);
}

void LocalAdNetwork::LoadInterstitial() {
    if (interstitialLoading || interstitialReady) return;
    interstitialLoading = true;
    // Whether the network is started is checked when the load ends, so an Init during the wait is
    // still in time.
    After(config.loadSeconds, [this] { FinishInterstitialLoad(); });
}

void LocalAdNetwork::ShowInterstitial(const std::string& placement) {
    if (showing) return;
    if (!isStarted || !interstitialReady) {
        const AdNetworkError error = isStarted ? AdNetworkError{NoFillCode, "No ads to show"} : NotStartedError();
        Raise([this, error] { events.interstitialShowFailed.Raise(error); });
        return;
    }
    interstitialReady = false;
    if (config.outcome == LocalAdOutcome::ShowFailure) {
        const AdNetworkError error{config.failCode, config.failText};
        // Unlike a rewarded ad, nothing reloads here; the caller has to ask for the next
        // interstitial.
        Raise([this, error] { events.interstitialShowFailed.Raise(error); });
        return;
    }
    Begin(AdKind::Interstitial, placement);
}

void LocalAdNetwork::Update(float seconds) {
    if (isPaused || seconds <= 0.0f) return;
    if (showing && showing->view.secondsLeft > 0.0f) {
        showing->view.secondsLeft -= seconds;
        if (showing->view.secondsLeft <= 0.0f) {
            // Exactly zero marks an ad as played to its end, which Close and Idle test.
            showing->view.secondsLeft = 0.0f;
            EndCountDown();
        }
    }
    // Timers added by the ones that fire wait for the next update.
    std::vector<Timer> due;
    // Due timers are moved out before any runs, because their actions may add to this vector and
    // invalidate the iterator. A close timer set by the count-down above is already in the list:
    // with closeSeconds 0.5, an Update of 1 second that ends the ad closes it too.
    for (auto it = timers.begin(); it != timers.end();) {
        it->left -= seconds;
        if (it->left > 0.0f) {
            ++it;
            continue;
        }
        due.push_back(std::move(*it));
        it = timers.erase(it);
    }
    for (Timer& timer : due) timer.action();
}

void LocalAdNetwork::Close() {
    if (!showing) return;
    // Closed before its end, an ad rewards nothing.
    const bool played = showing->view.secondsLeft <= 0.0f;
    CloseShow(played && config.outcome == LocalAdOutcome::RewardAfterClose && showing->view.kind == AdKind::Rewarded &&
              !showing->view.rewardEarned);
}

std::optional<LocalAdView> LocalAdNetwork::Showing() const {
    if (!showing) return std::nullopt;
    return showing->view;
}

void LocalAdNetwork::Flush() {
    if (worker) worker->Flush();
}

// Tells the owner, which may have stopped calling Update while Idle, that time matters again.
void LocalAdNetwork::After(float seconds, std::function<void()> action) {
    timers.push_back({seconds, std::move(action)});
    if (onBusy) onBusy();
}

// Without a worker the report runs before this returns, so a listener can call back into the
// network in the middle of the calling method.
void LocalAdNetwork::Raise(std::function<void()> report) {
    if (worker) worker->Post(std::move(report));
    else report();
}

// "yn" fills the first load and fails the second and all later ones; an empty text fills each
// time. The caller passes the position, so the two kinds of ad advance separately.
bool LocalAdNetwork::NextFill(const std::string& fill, std::size_t& position) const {
    if (fill.empty()) return true;
    const char letter = fill[std::min(position, fill.size() - 1)];
    ++position;
    return letter == 'y';
}

void LocalAdNetwork::StartRewardedLoad() {
    // Allows one rewarded load at a time and keeps a waiting ad from being loaded over.
    if (rewardedLoading || rewardedAvailable) return;
    rewardedLoading = true;
    After(config.loadSeconds, [this] { FinishRewardedLoad(); });
}

void LocalAdNetwork::FinishRewardedLoad() {
    rewardedLoading = false;
    // A later start that failed drops the load without an event or using up a fill letter; the
    // next good start asks again.
    if (!isStarted) return;
    if (!NextFill(config.fill, rewardedLoads)) {
        // Marked as loading again so that StartRewardedLoad adds no second timer during the retry
        // wait. No event goes out, since availability has not changed.
        rewardedLoading = true;
        After(NoFillRetrySeconds, [this] { FinishRewardedLoad(); });
        return;
    }
    rewardedAvailable = true;
    Raise([this] { events.rewardedAvailabilityChanged.Raise(true); });
}

void LocalAdNetwork::FinishInterstitialLoad() {
    interstitialLoading = false;
    if (!isStarted) {
        const AdNetworkError error = NotStartedError();
        Raise([this, error] { events.interstitialLoadFailed.Raise(error); });
        return;
    }
    interstitialReady = NextFill(config.interFill, interstitialLoads);
    if (interstitialReady) Raise([this] { events.interstitialReady.Raise(); });
    else Raise([this] { events.interstitialLoadFailed.Raise(AdNetworkError{NoFillCode, "No fill"}); });
}

void LocalAdNetwork::Begin(AdKind kind, const std::string& placement) {
    // A fresh id for each show lets a delayed close recognise the ad it was meant for.
    showing = Show{{kind, placement, config.adSeconds, false}, nextShowId++};
    if (onBusy) onBusy();
    // Doubled braces are how fmt writes a literal brace.
    const std::string text = fmt::format(R"({{"adUnit":"{}","placement":"{}","network":"local"}})",
                                         kind == AdKind::Rewarded ? "rewardedvideo" : "interstitial", placement);
    Raise([this, text] { events.impression.Raise(text); });
    // Update counts down only from above zero, so an ad of no length has to be ended here.
    if (config.adSeconds <= 0.0f) EndCountDown();
}

void LocalAdNetwork::EndCountDown() {
    Show& show = *showing;
    const std::uint64_t id = show.id;
    // Holds the id, not the show: the player may close this ad and another may be up when the
    // timer fires, and that one must not be closed.
    const auto closeLater = [this, id] {
        After(config.closeSeconds, [this, id] {
            if (showing && showing->id == id) CloseShow(false);
        });
    };
    // The outcome setting does not matter here. Success is reported at the end of the count-down,
    // so an interstitial closed earlier raises only its close.
    if (show.view.kind == AdKind::Interstitial) {
        Raise([this] { events.interstitialShowSucceeded.Raise(); });
        closeLater();
        return;
    }
    // ShowFailure does not get this far, as ShowRewardedVideo handles it before Begin; the default
    // case is a close without reward.
    switch (config.outcome) {
        case LocalAdOutcome::RewardThenClose:
            show.view.rewardEarned = true;
            RaiseRewarded(show.view.placement);
            closeLater();
            break;
        case LocalAdOutcome::RewardAfterClose: CloseShow(true); break;
        default: CloseShow(false); break;
    }
}

void LocalAdNetwork::CloseShow(bool lateReward) {
    // Copied because the kind and placement are needed after the reset. The show is cleared before
    // the close is raised, so a listener already finds no ad showing.
    const LocalAdView view = showing->view;
    showing.reset();
    if (view.kind == AdKind::Interstitial) {
        Raise([this] { events.interstitialClosed.Raise(); });
        return;
    }
    Raise([this] { events.rewardedClosed.Raise(); });
    if (lateReward) After(LateRewardSeconds, [this, placement = view.placement] { RaiseRewarded(placement); });
    StartRewardedLoad();
}

void LocalAdNetwork::RaiseRewarded(const std::string& placement) {
    AdPlacementInfo info;
    info.name = placement;
    Raise([this, info] { events.rewarded.Raise(info); });
}

// One code, two texts: the configured one after a failed start, a fixed one when Init was not
// called.
AdNetworkError LocalAdNetwork::NotStartedError() const {
    return initFailed ? AdNetworkError{NotStartedCode, config.initText}
                      : AdNetworkError{NotStartedCode, "init has not been called"};
}

}  // namespace sdk
