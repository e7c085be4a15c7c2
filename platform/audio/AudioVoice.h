#pragma once
// One clip playing from a position, resampled to the output rate by linear
// interpolation. Used by the mixer only, under its lock.
#include "platform/audio/AudioClip.h"

#include <cstdint>
#include <memory>

namespace engine {

class AudioVoice {
public:
    AudioVoice() = default;
    AudioVoice(std::shared_ptr<AudioClip> clip, double position);

    const std::shared_ptr<AudioClip>& clip() const { return voiceClip; }
    // Clip frames from the start, with the fraction.
    double position() const { return currentPosition; }
    void Seek(double position);

    struct Block {
        int frames = 0;      // frames rendered before the clip ran out
        bool ended = false;  // a clip that does not loop ran out
    };
    // Adds up to frames stereo frames into out with the gain going linearly
    // from gainFrom to gainTo. A clip whose data is unloaded advances silently,
    // as does every clip when out is null.
    Block Render(float* out, int frames, float pitch, bool loop, float gainFrom, float gainTo);
    // Clip frames per output frame at this pitch.
    double Step(float pitch) const;

private:
    void Anchor(float pitch);
    // Ends a block of k of frames frames: the position from the anchor.
    Block MoveOn(int k, int frames, float pitch, bool loop, double length);
    // Frames the loop below would render, without rendering them.
    int CountFrames(int frames, double step, bool loop) const;

    std::shared_ptr<AudioClip> voiceClip;
    double currentPosition = 0.0;
    // Positions are anchorPosition + frames since the anchor * rate * pitch /
    // output rate, computed afresh each block so that they never drift.
    double anchorPosition = 0.0;
    std::int64_t anchorFrames = 0;
    float anchorPitch = -1.0f;
};

}  // namespace engine
