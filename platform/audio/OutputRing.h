#pragma once
// The last frames a source put out, per channel, for spectrum and output reads.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace engine {

class OutputRing {
public:
    // Twice the largest spectrum: its transform needs 2 * 8192 samples.
    static constexpr int capacity = 16384;

    OutputRing();

    // Stores stereo frames as output frames outStart onwards; a gap reads as
    // silence, and a step back (the mixer restarted) forgets everything.
    void Write(const float* stereo, int frames, std::int64_t outStart);
    // The out.size() samples of channel (0 or 1) that end at output frame
    // endFrame; zeros where nothing is kept.
    void Read(std::span<float> out, int channel, std::int64_t endFrame) const;

private:
    void Silence(std::int64_t from, std::int64_t to);

    std::array<std::vector<float>, 2> channels;
    std::int64_t written = 0;  // output frame after the newest kept
};

}  // namespace engine
