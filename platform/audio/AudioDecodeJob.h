#pragma once
// One decode running on its own worker thread. The main thread polls
// progress() and isDone(); clip() and error() are read once isDone() is true.
// Destroying a running job cancels it and waits for the worker.
#include "platform/audio/AudioClip.h"

#include <atomic>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <thread>

namespace engine {

class AudioDecodeJob {
public:
    struct Outcome {
        std::shared_ptr<AudioClip> clip;
        std::string error;
    };
    // Runs on the worker; reports progress 0..1 and checks the stop token.
    using Work = std::function<Outcome(std::stop_token, const std::function<void(float)>& progress)>;

    explicit AudioDecodeJob(Work work);
    ~AudioDecodeJob();
    AudioDecodeJob(const AudioDecodeJob&) = delete;
    AudioDecodeJob& operator=(const AudioDecodeJob&) = delete;

    float progress() const;
    bool isDone() const;
    // nullptr until done, and on failure.
    std::shared_ptr<AudioClip> clip() const;
    // Empty until done, and on success.
    std::string error() const;

    // Asks the worker to stop; the job then ends with the error "cancelled".
    void Cancel();
    // Blocks until the job is done (tools and tests).
    void Wait() const;

private:
    std::atomic<float> progressValue{0.0f};
    std::atomic<bool> done{false};
    Outcome outcome;
    // Last, so that it is joined before the fields above go away.
    std::jthread worker;
};

}  // namespace engine
