#pragma once
// The store's in-app review stand-in. A request for the review flow
// answers on a later pump with review info (or the error set for tests);
// launching the flow records the review in review_requests.jsonl in the
// data folder, which is what a player would have seen.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace sdk {

enum class ReviewErrorCode : std::int32_t { NoError = 0, ApiNotAvailable = 1, PlayStoreNotFound = 2, InternalError = 3 };

std::string_view ToString(ReviewErrorCode code);

// One step of the review flow, waited for frame by frame.
struct ReviewOperation {
    bool isDone = false;
    bool isSuccessful = false;
    ReviewErrorCode error = ReviewErrorCode::NoError;
    // The info a successful request answers, to launch the flow with.
    std::string reviewInfo;
};

class InAppReview {
public:
    using Operation = std::shared_ptr<ReviewOperation>;

    static Operation RequestReviewFlow();
    static Operation LaunchReviewFlow(const std::string& reviewInfo);
    // Finishes the operations asked for before this call.
    static void Pump();

    // What the next requests answer; NoError by default.
    static void FailRequestsWith(ReviewErrorCode code);
    static void FailLaunchesWith(ReviewErrorCode code);
    static int launchedCount();
    static std::string RecordPath();
    static void Reset();

    static constexpr const char* RecordFileName = "review_requests.jsonl";
};

}  // namespace sdk
