#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

#include <functional>
#include <string>

namespace engine {
class Text;
}

// A number label that counts from one value to another, with a tick sound
// on every shown change and a closing sound.
class UITextNumber : public engine::Component {
public:
    // The label on the same object when not set.
    engine::Handle<engine::Text> uiText;
    std::string soundCount = "sfx_score_loop";
    std::string soundCompleted = "sfx_score_stop";

    const std::string& text() const { return label; }
    // Writes the label (when there is one).
    void SetText(const std::string& value);

    // Counts from start to end over time seconds after delay, writing each
    // whole value through format ("{0}" stands for the number); a time of 0
    // or less writes end at once as plain digits, silently. A new count
    // replaces a running one.
    void DOAnimation(int startValue, int endValue, float timeAnimation = 0.5f, float delayTime = 0.0f,
                     const std::string& format = "{0}", std::function<void()> onDone = nullptr);

    // format with every "{0}" replaced by value.
    static std::string Format(const std::string& format, int value);

protected:
    void OnCreated() override;

private:
    std::string label;
};
