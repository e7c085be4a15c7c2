#include "platform/audio/AudioDecodeJob.h"
#include "platform/engine/BackgroundWork.h"

#include <memory>
#include <algorithm>

namespace engine {

AudioDecodeJob::AudioDecodeJob(Work work) {
    // Counted from here, not from inside the thread: a frame may run before
    // the thread does.
    worker = std::jthread([this, work = std::move(work), busy = std::make_shared<BackgroundWork::Scope>()](
                              std::stop_token stop) {
        const auto report = [this](float value) {
            progressValue.store(std::clamp(value, 0.0f, 1.0f), std::memory_order_relaxed);
        };
        Outcome result = work(stop, report);
        outcome = std::move(result);
        progressValue.store(1.0f, std::memory_order_relaxed);
        // Release: whoever sees done also sees the outcome written above.
        done.store(true, std::memory_order_release);
        done.notify_all();
    });
}

AudioDecodeJob::~AudioDecodeJob() {
    Cancel();
}

float AudioDecodeJob::progress() const {
    return progressValue.load(std::memory_order_relaxed);
}

bool AudioDecodeJob::isDone() const {
    return done.load(std::memory_order_acquire);
}

std::shared_ptr<AudioClip> AudioDecodeJob::clip() const {
    return isDone() ? outcome.clip : nullptr;
}

std::string AudioDecodeJob::error() const {
    return isDone() ? outcome.error : std::string();
}

void AudioDecodeJob::Cancel() {
    worker.request_stop();
}

void AudioDecodeJob::Wait() const {
    done.wait(false, std::memory_order_acquire);
}

}  // namespace engine
