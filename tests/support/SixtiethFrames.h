#pragma once
// A platform whose frames last a sixtieth of a second, shown or not: what
// rests while nothing is drawn is tried against it. Header only, so that the
// engine layer's tests use it without the game.
#include "platform/engine/Backend.h"

class SixtiethFrames : public engine::Backend {
public:
    explicit SixtiethFrames(bool shown) : shown_(shown) {}
    double NextFrameDelta() override { return 1.0 / 60.0; }
    bool IsHeadless() const override { return true; }
    bool ShowsFrames() const override { return shown_; }

private:
    bool shown_;
};
