#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"
#include "ui/UIAnimation.h"

#include <functional>
#include <string>

// The full-screen loading view: a bar, a whole-number percent and a status
// line. Callers drive it through the statics and poll `currentProcess` to
// see when loading is done. Until the interface toolkit has labels and
// sliders, the screen keeps what they would show as plain values.
class UILoadGame : public engine::Component {
public:
    using Callback = std::function<void()>;

    // Its own object's UIAnimation (added when missing) at creation.
    engine::Handle<UIAnimation> anim;
    // What the status label, the percent label and the bar show.
    std::string statusLabel;
    std::string percentLabel;
    float processSlider = 0.0f;

    // The bar's value; may pass 1 after -1 steps and fall below 0 in a roll-back.
    static float currentProcess;

    static constexpr std::string_view DefaultStatus = "Processing... please wait!";

    // process -1 adds 0.05 to the current value; anything else maps into [start, end].
    static void Process(float start, float end, float process, const std::string& status);
    // Writes the status line only.
    static void SetStatus(const std::string& status);
    // show: full size, reset, show; otherwise hide and call onDone after the hide.
    static void Init(bool show, Callback onDone);
    static void ResetView();
    // Empties the bar over several frames; the caller starts the routine.
    static engine::Routine DoRollBack(Callback onDone, bool autoHide, std::string status);
    static void Hide();

    static UILoadGame* instance() { return instanceHandle.Get(); }
    static void ResetStatics();

protected:
    void OnCreated() override;

private:
    // One roll-back step; false once the bar is empty and the routine ends.
    static bool RollBackStep(const Callback& onDone, bool autoHide, const std::string& status);

    static engine::Handle<UILoadGame> instanceHandle;
};
