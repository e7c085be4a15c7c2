/*
 * Imitates a two-step review flow: a request yields an info string, and a launch given that string
 * records it in a file. Both calls return an unfinished operation and queue the work that will
 * complete it. Nothing happens until Pump runs that queue, so a caller keeps the operation and
 * watches isDone. The errors to simulate, the counters and the queue sit in one shared state,
 * which Reset replaces.
 */
#include "platform/sdk/InAppReview.h"

#include "platform/engine/Paths.h"
#include "platform/engine/StaticReset.h"
#include "platform/engine/WallClock.h"
#include "platform/sdk/JsonLines.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <utility>
#include <vector>

namespace sdk {
namespace {

// operation is shared with the caller, so it stays valid here even if the caller lets go of it
// before Pump.
struct Pending {
    InAppReview::Operation operation;
    std::function<void(ReviewOperation&)> finish;
};

struct State {
    std::vector<Pending> pending;
    ReviewErrorCode requestError = ReviewErrorCode::NoError;
    ReviewErrorCode launchError = ReviewErrorCode::NoError;
    int launched = 0;
    int requested = 0;
};

State& Shared() {
    static State state;
    return state;
}

const engine::StaticReset::Entry resetStatics{&InAppReview::Reset};

void Fail(ReviewOperation& operation, ReviewErrorCode code) {
    operation.isSuccessful = false;
    operation.error = code;
}

}  // namespace

std::string_view ToString(ReviewErrorCode code) {
    switch (code) {
        case ReviewErrorCode::NoError: return "NoError";
        case ReviewErrorCode::ApiNotAvailable: return "ApiNotAvailable";
        case ReviewErrorCode::PlayStoreNotFound: return "PlayStoreNotFound";
        case ReviewErrorCode::InternalError: return "InternalError";
    }
    return "Unknown";
}

InAppReview::Operation InAppReview::RequestReviewFlow() {
    auto operation = std::make_shared<ReviewOperation>();
    // The error is captured now, so a later FailRequestsWith affects new requests only. The number
    // also goes up for requests that will fail: if the first fails, the second yields
    // "review-info-2".
    const ReviewErrorCode error = Shared().requestError;
    const int number = ++Shared().requested;
    Shared().pending.push_back({operation, [error, number](ReviewOperation& op) {
                                    if (error != ReviewErrorCode::NoError) return Fail(op, error);
                                    op.isSuccessful = true;
                                    op.reviewInfo = "review-info-" + std::to_string(number);
                                }});
    return operation;
}

InAppReview::Operation InAppReview::LaunchReviewFlow(const std::string& reviewInfo) {
    auto operation = std::make_shared<ReviewOperation>();
    // An empty info string fails with InternalError whatever error is set for launches, and like
    // other failures it shows only after Pump.
    const ReviewErrorCode error = reviewInfo.empty() ? ReviewErrorCode::InternalError : Shared().launchError;
    Shared().pending.push_back({operation, [error, reviewInfo](ReviewOperation& op) {
                                    if (error != ReviewErrorCode::NoError) return Fail(op, error);
                                    const auto now = std::chrono::time_point_cast<std::chrono::seconds>(engine::WallClock::Now());
                                    const bool written = JsonLines(RecordPath()).Append(
                                        {{"reviewInfo", reviewInfo}, {"time", now.time_since_epoch().count()}});
                                    // A launch counts only once its record is written; otherwise
                                    // it fails and the counter stays as it was.
                                    if (!written) return Fail(op, ReviewErrorCode::InternalError);
                                    ++Shared().launched;
                                    op.isSuccessful = true;
                                }});
    return operation;
}

void InAppReview::Pump() {
    // Emptying the shared list first means that work queued while this loop runs waits for the
    // next Pump and cannot disturb the iteration.
    std::vector<Pending> due = std::exchange(Shared().pending, {});
    for (Pending& each : due) {
        each.finish(*each.operation);
        // Set last, so whoever sees isDone also finds the outcome filled in.
        each.operation->isDone = true;
    }
}

void InAppReview::FailRequestsWith(ReviewErrorCode code) { Shared().requestError = code; }
void InAppReview::FailLaunchesWith(ReviewErrorCode code) { Shared().launchError = code; }
int InAppReview::launchedCount() { return Shared().launched; }
std::string InAppReview::RecordPath() { return engine::Paths::persistentDataPath() + "/" + RecordFileName; }
// Operations still queued are dropped without being finished, so their isDone is not set by a
// later Pump.
void InAppReview::Reset() { Shared() = State{}; }

}  // namespace sdk
