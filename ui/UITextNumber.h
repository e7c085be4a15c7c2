#pragma once
#include "platform/engine/Component.h"

#include <functional>
#include <string>

// A number label that can count from one value to another. The label is the
// `text` it holds until the interface toolkit has text labels.
class UITextNumber : public engine::Component {
public:
    std::string soundCount = "sfx_score_loop";
    std::string soundCompleted = "sfx_score_stop";

    const std::string& text() const { return label; }
    void SetText(const std::string& value) { label = value; }

    // Counts from start to end over time seconds after delay, writing each
    // whole value through format ("{0}" stands for the number); a time of 0
    // or less writes end at once as plain digits. A new count replaces a running one.
    void DOAnimation(int startValue, int endValue, float timeAnimation = 0.5f, float delayTime = 0.0f,
                     const std::string& format = "{0}", std::function<void()> onDone = nullptr);

    // format with every "{0}" replaced by value.
    static std::string Format(const std::string& format, int value);

private:
    std::string label;
};
