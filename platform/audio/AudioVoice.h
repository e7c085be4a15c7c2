#pragma once
// One clip playing from a position, resampled to the output rate by linear
// interpolation. Used by the mixer only, under its lock.
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"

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
    // Render without an out: the position moves on exactly as it would. Inline,
    // as every unheard block of a headless run takes it.
    Block Skip(int frames, float pitch, bool loop) { return Skip(frames, pitch, loop, Step(pitch)); }
    // The same, with Step(pitch) from a caller that needs it as well.
    Block Skip(int frames, float pitch, bool loop, double step) {
        if (!voiceClip || frames <= 0) return {0, false};
        const double length = voiceClip->samples();
        if (length <= 0.0 || (!loop && currentPosition >= length)) {
            currentPosition = length;
            return {0, true};
        }
        Anchor(pitch);
        return MoveOn(CountFrames(frames, step, loop), frames, pitch, loop, length);
    }
    // Clip frames per output frame at this pitch.
    double Step(float pitch) const {
        return voiceClip ? static_cast<double>(voiceClip->frequency()) * pitch / AudioMixer::sampleRate : 0.0;
    }

private:
    void Anchor(float pitch) {
        if (pitch != anchorPitch) {
            anchorPosition = currentPosition;
            anchorFrames = 0;
            anchorPitch = pitch;
        }
    }
    // Ends a block of k of frames frames: the position from the anchor.
    Block MoveOn(int k, int frames, float pitch, bool loop, double length) {
        anchorFrames += k;
        // Multiply before dividing: exact whenever the true position is whole.
        double exact = anchorPosition + static_cast<double>(anchorFrames) * voiceClip->frequency() * pitch /
                                            AudioMixer::sampleRate;
        if (loop && exact >= length) Wrap(exact, length);
        // Ending exactly on the block's last frame counts as ended now, not a
        // block later.
        const bool ended = k < frames || (!loop && exact >= length);
        currentPosition = ended ? length : exact;
        return {k, ended};
    }
    void Wrap(double& exact, double length);
    // Frames the loop below would render, without rendering them.
    int CountFrames(int frames, double step, bool loop) const {
        // Far from the end the stepping below cannot reach it: rounding over a
        // block moves p by far less than a frame.
        if (loop || currentPosition + step * frames + 1.0 < voiceClip->samples()) return frames;
        return CountToEnd(frames, step);
    }
    int CountToEnd(int frames, double step) const;

    std::shared_ptr<AudioClip> voiceClip;
    double currentPosition = 0.0;
    // Positions are anchorPosition + frames since the anchor * rate * pitch /
    // output rate, computed afresh each block so that they never drift.
    double anchorPosition = 0.0;
    std::int64_t anchorFrames = 0;
    float anchorPitch = -1.0f;
};

}  // namespace engine
