#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"
#include "platform/engine/StaticInstance.h"
#include "ui/UIAnimation.h"

#include <functional>
#include <string>

namespace engine {
class Slider;
class Text;
}  // namespace engine

// The full-screen loading view: a bar, a whole-number percent and a status
// line. Callers drive it through the statics and poll `currentProcess` to
// see when loading is done. Every label and the bar may be absent.
class UILoadGame : public engine::Component, public engine::StaticInstance<UILoadGame> {
public:
    using Callback = std::function<void()>;

    // Its own object's UIAnimation (added when missing) at creation.
    engine::Handle<UIAnimation> anim;
    engine::Handle<engine::Text> statusLabel;
    // The percent number, without a "%" sign.
    engine::Handle<engine::Text> percentLabel;
    // 0 to 1; values above 1 show as full.
    engine::Handle<engine::Slider> processSlider;

    // The bar's value; may pass 1 after -1 steps and fall below 0 in a roll-back.
    static float currentProcess;

    static constexpr const char* DefaultStatusKey = "base_Processing";
    // How long a roll-back waits for the hide it asked for before it reports anyway.
    static constexpr float HideWaitSeconds = 1.5f;

    // process -1 adds 0.05 to the current value; anything else maps into [start, end].
    static void Process(float start, float end, float process, const std::string& status);
    // Writes the status line only.
    static void SetStatus(const std::string& status);
    // show: full size, reset, show; otherwise hide and call onDone after the hide.
    static void Init(bool show, Callback onDone);
    static void ResetView();
    // Empties the bar over several frames; the caller starts the routine.
    // onDone runs exactly once at the end: after the hide with autoHide, at
    // once when there is nothing to hide, and after HideWaitSeconds at the
    // latest when the hide never completes, so a failed load always reports.
    static engine::Routine DoRollBack(Callback onDone, bool autoHide, std::string status);
    static void Hide();

    // What the labels and the bar show; empty or 0 when absent.
    std::string statusText() const;
    std::string percentText() const;
    float sliderValue() const;

    void Visit(engine::FieldVisitor& v) override;

    static void ResetStatics();

protected:
    void OnCreated() override;

private:
    // One roll-back step; false once the bar is empty.
    static bool RollBackStep(const std::string& status);
    static void SetText(const engine::Handle<engine::Text>& label, const std::string& text);

};
