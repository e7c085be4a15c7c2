#pragma once
// The frames of a signal that streams in, cut from a window that slides
// along it: frame i is the frameSize samples centred on phase + i * hop, the
// signal reading as zero outside its ends. Only the samples the next frames
// still need are kept, so a whole song never sits in memory as floats.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace engine {

class SlidingFrames {
public:
    // `frameSize` even and > 0, 0 < `hopSize`, 0 <= `phase` < `hopSize`; the caller checks.
    SlidingFrames(int frameSize, int hopSize, int phase);

    void Add(std::span<const float> samples);
    // No more samples: the frames up to the last sample's can be cut.
    void End();
    // The next frame whose samples are all in, or nothing yet.
    std::optional<std::span<const float>> Next();

    // Frames cut so far.
    std::int64_t cut() const { return next; }
    std::int64_t samplesAdded() const { return added; }

private:
    std::int64_t Centre(std::int64_t frame) const { return phase + frame * hopSize; }

    int frameSize;
    int hopSize;
    int phase;
    bool ended = false;
    std::int64_t added = 0;
    std::int64_t next = 0;
    // Samples from absolute index `kept` on.
    std::vector<float> buffer;
    std::int64_t kept = 0;
    std::vector<float> frame;
};

}  // namespace engine
