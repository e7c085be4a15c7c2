#pragma once
// How the local ad network behaves: whether it fills, how long a load and an
// ad take, how a shown ad ends, whether its start fails, and from which
// thread it answers. Read from a short text, e.g.
// "fill=yyn,load=0.5,seconds=5,outcome=reward".
#include <optional>
#include <string>
#include <string_view>

namespace sdk {

enum class LocalAdOutcome {
    // The reward at the end of the count-down, then the close.
    RewardThenClose,
    // The close at the end of the count-down, no reward.
    CloseWithoutReward,
    // The close at the end, and the reward a moment after it.
    RewardAfterClose,
    // The show fails at once with failCode and failText.
    ShowFailure,
};

struct LocalAdSettings {
    // One letter per load, 'y' filled, 'n' not; the last one repeats.
    std::string fill = "y";
    std::string interFill = "y";
    // From a load request to its answer.
    float loadSeconds = 0.5f;
    // How long a shown ad counts down.
    float adSeconds = 5.0f;
    // From the end of the count-down to the ad closing by itself.
    float closeSeconds = 1.0f;
    LocalAdOutcome outcome = LocalAdOutcome::RewardThenClose;
    int failCode = 520;
    std::string failText = "Ad failed to play";
    // How many starts fail before one works.
    int initFailures = 0;
    std::string initText = "init failed: the network did not start";
    // Answers come from a worker thread instead of the caller's.
    bool worker = false;

    static constexpr std::string_view Help =
        "comma-separated key=value: fill=always|never|<y/n per load, last repeats>, inter=<the same for "
        "interstitials>, load=<seconds>, seconds=<ad length>, close=<seconds to close after it>, "
        "outcome=reward|close|late-reward|fail, fail-code=<int>, fail-text=<text>, init-error=<starts that "
        "fail>, init-text=<text>, thread=main|worker";

    // Nothing, with the reason in error, for a text that does not read.
    static std::optional<LocalAdSettings> Parse(std::string_view spec, std::string* error = nullptr);
};

}  // namespace sdk
