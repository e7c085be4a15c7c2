#pragma once
// Loader time-outs count stalled progress, not total time: the clock restarts
// whenever the reported progress changes and grows by the frame time while it
// does not, so a slow download that keeps moving never times out here: the
// transfer's own floor speed and deadline end a drip.
class StallClock {
public:
    // A limit of 0 or less never times out.
    explicit StallClock(double limitSeconds) : limit(limitSeconds) {}

    // Feeds one frame; true once there was no progress for the limit.
    bool Step(double progress, double frameTime) {
        if (progress != lastProgress) {
            lastProgress = progress;
            stalled = 0;
        } else {
            stalled += frameTime;
        }
        return limit > 0 && stalled >= limit;
    }

    double last() const { return lastProgress; }
    double stalledTime() const { return stalled; }

private:
    double limit;
    double lastProgress = 0;
    double stalled = 0;
};
