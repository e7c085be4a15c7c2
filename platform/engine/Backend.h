#pragma once
// What the loop needs from a platform: a clock, input, drawing, presenting.
namespace engine {

struct InputFrame;

class Backend {
public:
    virtual ~Backend() = default;
    virtual bool Init() { return true; }
    // Seconds since the previous frame: measured on desktop, fixed when headless.
    virtual double NextFrameDelta() = 0;
    // Fills touches and keys; may request quit or notify pause.
    virtual void PollInput(InputFrame& /*frame*/) {}
    virtual void Render() {}
    // Presents and paces the frame.
    virtual void EndFrame() {}
    virtual void Shutdown() {}
    virtual bool IsHeadless() const = 0;
    // False when no picture is ever made of a frame: work whose only outcome
    // is a picture (where the camera stands, text turned to face it) is left out.
    virtual bool ShowsFrames() const { return true; }
};

}  // namespace engine
