#pragma once
// One clip load for the file loaders: a local path (or file:// address) is
// decoded straight from the disk; a web address is fetched into memory first.
// Polled once per frame from the main thread.
#include "platform/audio/AudioClip.h"

#include <memory>
#include <string>

namespace engine {
class AudioDecodeJob;
class WebRequest;
}  // namespace engine

class AudioClipFetch {
public:
    AudioClipFetch(const std::string& url, std::string clipName);
    ~AudioClipFetch();
    AudioClipFetch(const AudioClipFetch&) = delete;
    AudioClipFetch& operator=(const AudioClipFetch&) = delete;

    // Moves the load on; true once it has ended either way.
    bool Poll();
    // 0-1 over both steps; a web fetch takes the first half.
    double progress() const;
    void Abort();

    // Set once ended: the clip on success, else the reason.
    std::shared_ptr<engine::AudioClip> clip() const { return result; }
    const std::string& error() const { return problem; }

private:
    void StartDecode();
    void Finish(std::shared_ptr<engine::AudioClip> clip, std::string error);

    std::string name;
    std::string localPath;
    bool fetchesFirst = false;
    bool ended = false;
    std::unique_ptr<engine::WebRequest> fetch;
    std::unique_ptr<engine::AudioDecodeJob> decode;
    std::shared_ptr<engine::AudioClip> result;
    std::string problem;
};
