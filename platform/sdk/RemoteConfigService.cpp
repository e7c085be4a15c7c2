/*
 * Serves key-value configuration from one process-wide state that the main thread works on.
 * FetchAsync picks a route: a scripted fake, a fresh cache, a throttled refusal, or a transfer on
 * a worker thread. Whatever the route, the answer goes through Hand and the main-thread queue to
 * Deliver, which checks that it is still wanted and parks its values in `fetched`. The getters see
 * them once ActivateAsync has merged them into `activated`. Reset starts a new generation, so
 * answers still queued from the old one are dropped.
 */
#include "platform/sdk/RemoteConfigService.h"

#include "platform/engine/BackgroundWork.h"
#include "platform/engine/Log.h"
#include "platform/engine/MainThreadDispatcher.h"
#include "platform/engine/Paths.h"
#include "platform/engine/StaticReset.h"
#include "platform/net/CurlFetch.h"
#include "platform/net/LocalFetch.h"
#include "platform/net/WebRequest.h"
#include "platform/net/WebTransfer.h"
#include "platform/net/WebUrl.h"
#include "platform/sdk/AppServicesFake.h"
#include "platform/sdk/RemoteConfigDocument.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/FileSystem.h"
#include "platform/store/JsonBytes.h"

#include <nlohmann/json.hpp>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <utility>

namespace sdk {
namespace {

constexpr std::string_view Tag = "RemoteConfig";
// The services' own error codes of a failed fetch.
constexpr int ThrottledCode = 8002;
constexpr int FetchFailedCode = 8001;
// The cache holds at most a document's values, escaped.
constexpr std::size_t MaxCacheBytes = 8 * RemoteConfigDocument::MaxBytes;

using Clock = engine::WallClock;

// One started fetch. The transfer is shared with the thread, so the main thread can abort it while
// it runs; it is null for a scripted fetch, and users of it must check.
struct Worker {
    std::thread thread;
    std::shared_ptr<engine::WebTransfer> transfer;
    // Set as the thread's last act: its join no longer waits.
    std::shared_ptr<std::atomic<bool>> ended;
};

// Has no lock: worker threads work on their own captures and send results back through Hand, so
// code run on a worker must not call State().
struct ServiceState {
    std::string source;
    RemoteConfigService::Values defaults;
    RemoteConfigService::Values activated;
    // Values delivered but not yet activated. A later successful fetch replaces them whole.
    std::optional<RemoteConfigService::Values> fetched;
    FetchInfo info;
    // When a network fetch was last started, whether or not it succeeded. Cache hits and throttled
    // asks do not move it.
    std::optional<Clock::TimePoint> lastAsk;
    std::chrono::seconds minimumInterval = RemoteConfigService::DefaultMinimumFetchInterval;
    double fetchTimeout = RemoteConfigService::DefaultFetchTimeoutSeconds;
    // A drip of bytes would otherwise hold a fetch to its whole time-out.
    std::int64_t floorBytesPerSecond = engine::WebRequest::kDefaultLowSpeedBytes;
    double floorSeconds = engine::WebRequest::kDefaultLowSpeedSeconds;
    // Answers of workers started before a reset are dropped.
    std::uint64_t generation = 0;
    // Each fetch is numbered; answers of fetches up to cancelledThrough change nothing.
    std::uint64_t fetches = 0;
    // Fetch numbers start at 1, so 0 cancels nothing.
    std::uint64_t cancelledThrough = 0;
    std::vector<Worker> workers;

    ServiceState() = default;
    ServiceState(ServiceState&&) = default;
    ServiceState& operator=(ServiceState&&) = default;
    // A game that quits during a fetch stops the transfer rather than leave a thread running.
    ~ServiceState() {
        for (Worker& worker : workers) {
            // A joined or moved-from thread is not joinable, and joining it would throw.
            if (!worker.thread.joinable()) continue;
            if (worker.transfer) {
                worker.transfer->RequestAbort();
                worker.thread.join();
            } else {
                // A scripted fetch has no transfer to abort and may be held by its script, so a
                // join here could block the exit.
                worker.thread.detach();
            }
        }
    }
};

// Built on first use, so it does not depend on the order in which static objects of other files
// are set up.
ServiceState& State() {
    static ServiceState state;
    return state;
}

const engine::StaticReset::Entry resetService{&RemoteConfigService::Reset};

// What a worker brings back to the main thread.
struct Outcome {
    TaskResult task;
    FetchInfo info;
    std::optional<RemoteConfigService::Values> values;
    std::vector<std::string> skipped;
    // Set for values the cache answered: they keep the time they were fetched.
    std::optional<Clock::TimePoint> cachedAt;
};

// The error goes both to the task and to the info; the move comes last because Faulted reads the
// same string.
Outcome Failed(FetchFailureReason reason, std::string error) {
    Outcome outcome;
    outcome.task = TaskResult::Faulted(FetchFailedCode, error);
    outcome.info.lastFetchStatus = FetchStatus::Failure;
    outcome.info.failureReason = reason;
    outcome.info.error = std::move(error);
    return outcome;
}

Outcome Fetched(RemoteConfigService::Values values) {
    Outcome outcome;
    outcome.info.lastFetchStatus = FetchStatus::Success;
    outcome.values = std::move(values);
    return outcome;
}

struct Cache {
    Clock::TimePoint fetchedAt;
    RemoteConfigService::Values values;
};

// The cache of this source, or nothing when it is missing, of another
// source or unreadable (a bad cache is only a miss).
std::optional<Cache> ReadCache(const std::string& source) {
    const std::string path = RemoteConfigService::CachePath();
    if (!engine::FileSystem::Exists(path)) return std::nullopt;
    std::string error;
    const auto bytes = engine::AtomicFile::Read(path, MaxCacheBytes, &error);
    const nlohmann::json root = bytes ? engine::JsonBytes::Parse(*bytes, MaxCacheBytes, &error) : nlohmann::json();
    const bool shaped = root.is_object() && root.value("source", std::string()) == source &&
                        root.contains("fetched_at") && root["fetched_at"].is_number_integer() &&
                        root.contains("values") && root["values"].is_object() &&
                        root["values"].size() <= RemoteConfigDocument::MaxKeys;
    if (!shaped) {
        // A readable cache of another source is an ordinary miss and stays out of the log; the
        // warning is for bytes that could not be read or parsed, or whose top level is not an
        // object.
        if (!bytes || !root.is_object())
            engine::Log::WarningF(Tag, "cache {} unreadable ({}), not used", path,
                                  !bytes || root.is_discarded() ? error : "not a JSON object");
        return std::nullopt;
    }
    // The stored time has whole seconds, so a fetch made at 1000.9 s reads back as 1000 s and
    // expires slightly early.
    Cache cache{Clock::TimePoint(std::chrono::seconds(root["fetched_at"].get<std::int64_t>())), {}};
    for (const auto& [key, value] : root["values"].items()) {
        // One bad entry rejects the whole cache, unlike a fetched document, which loses just that
        // entry. A partial cache would otherwise pass for a complete answer.
        if (!RemoteConfigDocument::IsValidKey(key) || !value.is_string()) return std::nullopt;
        std::string text = value.get<std::string>();
        if (text.size() > RemoteConfigDocument::MaxValueBytes) return std::nullopt;
        cache.values.emplace(key, std::move(text));
    }
    return cache;
}

void WriteCache(const std::string& source, Clock::TimePoint at, const RemoteConfigService::Values& values) {
    const nlohmann::json root = {
        {"source", source},
        {"fetched_at", std::chrono::duration_cast<std::chrono::seconds>(at.time_since_epoch()).count()},
        {"values", values}};
    std::string error;
    // Values may hold invalid UTF-8; the default handler would throw here instead of replacing it.
    const std::string text = root.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (!engine::AtomicFile::Write(RemoteConfigService::CachePath(), text, &error))
        engine::Log::WarningF(Tag, "cache not written: {}", error);
}

// With a fetch at 1000 s and an age of 60 s, 1059 s is fresh and 1060 s is not. An age of zero or
// less refuses the cache, and so does a fetch time in the future, as after the clock was set back.
bool Fresh(const Cache& cache, Clock::TimePoint now, std::chrono::seconds age) {
    return age.count() > 0 && cache.fetchedAt <= now && now - cache.fetchedAt < age;
}

// Which fetch of which generation an answer belongs to.
struct Ask {
    std::uint64_t generation = 0;
    std::uint64_t fetch = 0;
};

// Runs on the main thread: the answer of a worker started in this generation.
// A cancelled fetch leaves the state alone; its caller hears it was cancelled.
void Deliver(Ask ask, Outcome outcome, const TaskCallback& done) {
    ServiceState& state = State();
    // The callback is dropped as well: whoever passed it belongs to the state before the reset.
    if (ask.generation != state.generation) return;
    if (ask.fetch <= state.cancelledThrough) {
        if (done) done(TaskResult{TaskState::Canceled, {}});
        return;
    }
    for (const std::string& entry : outcome.skipped) engine::Log::WarningF(Tag, "entry left out: {}", entry);
    // The state is updated before the callback runs, so the callback can read Info() or activate
    // at once. A failure replaces the info but leaves earlier values in `fetched`.
    state.info = std::move(outcome.info);
    if (outcome.values) {
        // Cached values keep their old time, so repeated hits do not extend their life, and they
        // need no second write. New values are stamped on delivery.
        state.info.fetchTime = outcome.cachedAt.value_or(Clock::Now());
        if (!outcome.cachedAt) WriteCache(state.source, state.info.fetchTime, *outcome.values);
        state.fetched = std::move(outcome.values);
    }
    if (done) done(outcome.task);
}

// Called from workers and from the main thread alike. The early exits of FetchAsync use it too, so
// their answers pass the same generation and cancel checks as those of a worker.
void Hand(Ask ask, Outcome outcome, TaskCallback done) {
    engine::MainThreadDispatcher::Enqueue([ask, outcome = std::move(outcome), done = std::move(done)]() mutable {
        Deliver(ask, std::move(outcome), done);
    });
}

// Joins the workers that have ended, so that finished threads do not pile up.
void Reap(ServiceState& state) {
    // Once `ended` is set the thread has nothing left to do but return, so the join is brief. The
    // acquire pairs with the worker's release store. Workers still running stay in the list.
    std::erase_if(state.workers, [](Worker& worker) {
        if (!worker.ended->load(std::memory_order_acquire)) return false;
        worker.thread.join();
        return true;
    });
}

// Carried on the worker thread.
Outcome Carry(engine::WebTransfer& transfer, const engine::WebUrl& target) {
    if (transfer.Open()) {
        if (target.scheme == engine::WebScheme::Http) engine::CurlFetch::Run(transfer);
        else engine::LocalFetch::Run(transfer, target.localPath);
    }
    // A transfer that did not succeed is reported as Error and its body is not parsed; a complete
    // body that Parse refuses becomes InvalidDocument, so the caller can tell the two apart.
    if (transfer.result() != engine::WebResult::Success)
        return Failed(FetchFailureReason::Error, transfer.error());
    const auto body = transfer.body();
    std::string error;
    auto document = RemoteConfigDocument::Parse(std::string_view(reinterpret_cast<const char*>(body.data()), body.size()),
                                                &error);
    if (!document) return Failed(FetchFailureReason::InvalidDocument, error);
    Outcome outcome = Fetched(std::move(document->values));
    // Entries left out do not fail the fetch. They travel with the outcome and are logged by
    // Deliver on the main thread.
    outcome.skipped = std::move(document->skipped);
    return outcome;
}

// Starts a worker for the current source. The settings are copied into the transfer here, so later
// changes to the time-out or floor affect later fetches, not this one.
void StartNetwork(ServiceState& state, Ask ask, TaskCallback done) {
    const engine::WebUrl target = engine::WebUrl::Parse(state.source);
    if (target.scheme == engine::WebScheme::Unsupported) {
        Hand(ask, Failed(FetchFailureReason::Error, "address refused: " + target.problem), std::move(done));
        return;
    }
    engine::WebRequestSetup setup;
    setup.url = state.source;
    setup.timeoutSeconds = state.fetchTimeout;
    setup.lowSpeedBytes = state.floorBytesPerSecond;
    setup.lowSpeedSeconds = state.floorSeconds;
    // The same 1 MiB limit that Parse applies to the document.
    setup.maxBytes = RemoteConfigDocument::MaxBytes;
    auto transfer = std::make_shared<engine::WebTransfer>(std::move(setup));
    auto ended = std::make_shared<std::atomic<bool>>(false);
    // Counted from here: a virtual clock then gives the worker real time to answer.
    auto busy = std::make_shared<engine::BackgroundWork::Scope>();
    std::thread thread([transfer, target, busy, ended, ask, done = std::move(done)]() mutable {
        // The order matters: the answer is queued before the busy scope is released, so the work
        // does not count as finished while its answer is still on the way. `ended` comes last,
        // because Reap joins on it.
        Hand(ask, Carry(*transfer, target), std::move(done));
        busy.reset();
        ended->store(true, std::memory_order_release);
    });
    state.workers.push_back({std::move(thread), std::move(transfer), std::move(ended)});
}

// Runs a scripted fetch on a real thread, so it takes the same path through Hand and Deliver as a
// network one. The captured shared pointer keeps the script alive while the thread uses it.
void StartFake(ServiceState& state, std::shared_ptr<AppServicesScript> script, Ask ask, TaskCallback done) {
    auto ended = std::make_shared<std::atomic<bool>>(false);
    auto busy = std::make_shared<engine::BackgroundWork::Scope>();
    std::thread thread([script, busy, ended, ask, done = std::move(done)]() mutable {
        AppServicesFake::RunFetch(*script, [&] {
            Outcome outcome;
            outcome.task = script->fetchTask;
            outcome.info = script->fetchInfo;
            // Scripted values count only with a scripted Success; otherwise Deliver sees none and
            // leaves `fetched` as it was.
            if (outcome.info.lastFetchStatus == FetchStatus::Success) outcome.values = script->values;
            Hand(ask, std::move(outcome), std::move(done));
        });
        busy.reset();
        ended->store(true, std::memory_order_release);
    });
    state.workers.push_back({std::move(thread), nullptr, std::move(ended)});
}

// Queues a callback for tasks that need no worker. The generation is captured now and compared
// when the callback is due, so a Reset in between drops it.
void Later(TaskCallback done, TaskResult result) {
    if (!done) return;
    engine::MainThreadDispatcher::Enqueue(
        [generation = State().generation, done = std::move(done), result = std::move(result)] {
            if (generation == State().generation) done(result);
        });
}

}  // namespace

void RemoteConfigService::SetSource(std::string address) { State().source = std::move(address); }
const std::string& RemoteConfigService::Source() { return State().source; }

void RemoteConfigService::SetDefaultsAsync(Values defaults, TaskCallback done) {
    // Replaces the whole earlier set rather than merging into it. This happens even when a script
    // reports the task as failed, since the script decides just the result.
    State().defaults = std::move(defaults);
    const auto script = AppServicesFake::Current();
    Later(std::move(done), script ? script->defaults : TaskResult::Completed());
}

void RemoteConfigService::FetchAsync(std::chrono::seconds cacheExpiration, TaskCallback done) {
    ServiceState& state = State();
    Reap(state);
    // Numbered before a route is chosen, so CancelFetches also covers answers that involve no
    // transfer.
    const Ask ask{state.generation, ++state.fetches};
    // A script comes before the source, cache and throttle checks, so none of them affects a
    // scripted fetch.
    if (auto script = AppServicesFake::Current()) {
        StartFake(state, std::move(script), ask, std::move(done));
        return;
    }
    if (state.source.empty()) {
        Hand(ask, Failed(FetchFailureReason::Error, "no remote configuration address"), std::move(done));
        return;
    }
    const Clock::TimePoint now = Clock::Now();
    std::optional<Cache> cache = ReadCache(state.source);
    // Checked before the throttle, so a fresh cache answers however recent the last ask was.
    if (cache && Fresh(*cache, now, cacheExpiration)) {
        engine::Log::InfoF(Tag, "answered from the cache of {}", state.source);
        Outcome outcome = Fetched(std::move(cache->values));
        outcome.cachedAt = cache->fetchedAt;
        Hand(ask, std::move(outcome), std::move(done));
        return;
    }
    // The last ask of an earlier run counts as well.
    if (!state.lastAsk && cache) state.lastAsk = cache->fetchedAt;
    // A last ask in the future, after the clock was set back, does not throttle; otherwise fetches
    // could be blocked for as long as the clock was moved.
    if (state.lastAsk && *state.lastAsk <= now && now - *state.lastAsk < state.minimumInterval) {
        Outcome outcome = Failed(FetchFailureReason::Throttled, "fetch throttled");
        // Failed has filled in the general fetch code; a throttled task carries its own.
        outcome.task = TaskResult::Faulted(ThrottledCode, "fetch throttled");
        outcome.info.throttledEndTime = *state.lastAsk + state.minimumInterval;
        Hand(ask, std::move(outcome), std::move(done));
        return;
    }
    // Set before the result is known, so a failed fetch also holds back the next one.
    state.lastAsk = now;
    StartNetwork(state, ask, std::move(done));
}

void RemoteConfigService::CancelFetches() {
    ServiceState& state = State();
    // No fetch was started since the last cancel, so there is nothing new to stop.
    if (state.cancelledThrough == state.fetches) return;
    // With three fetches started, 1 to 3 are cancelled and the next, number 4, delivers normally.
    // This mark is what voids the answers, including those already queued; the aborts below just
    // make the workers end sooner.
    state.cancelledThrough = state.fetches;
    for (Worker& worker : state.workers)
        if (worker.transfer && !worker.ended->load(std::memory_order_acquire)) worker.transfer->RequestAbort();
    engine::Log::InfoF(Tag, "fetch of {} cancelled", state.source);
}

void RemoteConfigService::ActivateAsync(TaskCallback done) {
    ServiceState& state = State();
    if (state.fetched) {
        // Merges key by key: {a: 1, b: 2} activated and {a: 3} fetched give {a: 3, b: 2}, so a key
        // missing from the new document keeps its earlier value. The values are moved out, so
        // `fetched` must be cleared afterwards.
        for (auto& [key, value] : *state.fetched) state.activated[key] = std::move(value);
        state.fetched.reset();
    }
    Later(std::move(done), TaskResult::Completed());
}

// Refers to the live state, which the next delivered answer overwrites; copy it to keep it.
const FetchInfo& RemoteConfigService::Info() { return State().info; }

std::optional<std::string> RemoteConfigService::Value(const std::string& key) {
    const ServiceState& state = State();
    if (const auto found = state.activated.find(key); found != state.activated.end()) return found->second;
    if (const auto found = state.defaults.find(key); found != state.defaults.end()) return found->second;
    return std::nullopt;
}

// Lists a key present in both maps once. Each group is sorted but the whole is not: activated {b}
// with defaults {a, b} gives b, a.
std::vector<std::string> RemoteConfigService::Keys() {
    const ServiceState& state = State();
    std::vector<std::string> keys;
    for (const auto& entry : state.activated) keys.push_back(entry.first);
    for (const auto& entry : state.defaults)
        if (!state.activated.contains(entry.first)) keys.push_back(entry.first);
    return keys;
}

void RemoteConfigService::SetMinimumFetchInterval(std::chrono::seconds interval) { State().minimumInterval = interval; }
void RemoteConfigService::SetFetchTimeout(double seconds) { State().fetchTimeout = seconds; }
void RemoteConfigService::SetFetchFloor(std::int64_t bytesPerSecond, double seconds) {
    State().floorBytesPerSecond = bytesPerSecond;
    State().floorSeconds = seconds;
}

std::string RemoteConfigService::CachePath() { return engine::Paths::cachePath() + "/" + CacheFileName; }

void RemoteConfigService::Reset() {
    ServiceState& state = State();
    // Raised first, so that answers already queued, and those the workers queue while being
    // joined, no longer match.
    ++state.generation;
    // Aborting all transfers before the first join lets them wind down together instead of one
    // after another.
    for (Worker& worker : state.workers)
        if (worker.transfer) worker.transfer->RequestAbort();
    // Held fake fetches are let go first, or the joins below would wait for good.
    AppServicesFake::Reset();
    // The assignment below destroys these threads, and destroying a joinable std::thread ends the
    // program.
    for (Worker& worker : state.workers)
        if (worker.thread.joinable()) worker.thread.join();
    // The count must outlive the state. Starting again from 0 would let an answer queued in
    // generation 0 match once more.
    const std::uint64_t generation = state.generation;
    state = ServiceState();
    state.generation = generation;
}

std::string_view FetchStatusName(FetchStatus status) {
    // Indexed by the enum's value, so the order must follow FetchStatus. A value past the end
    // makes at() throw.
    static constexpr std::array<std::string_view, 4> names = {"NoFetchYet", "Success", "Failure", "Pending"};
    return names.at(static_cast<std::size_t>(status));
}

std::string_view FailureReasonName(FetchFailureReason reason) {
    // Follows the order of FetchFailureReason in the same way.
    static constexpr std::array<std::string_view, 4> names = {"Unknown", "Throttled", "Error", "InvalidDocument"};
    return names.at(static_cast<std::size_t>(reason));
}

}  // namespace sdk
