#pragma once
#include "platform/ui/UiTween.h"

#include <functional>
#include <string>

namespace engine {
class Text;
}

// Counting and revealing texts on interface labels.
class TextExtend {
public:
    // Counts the label from start to end; a time of exactly -1 takes
    // clamp(end x 0.01, 0.25, 1.5) s. A new count on a label replaces the
    // running one without its completion.
    static void DOText(engine::Text* uiText, int startValue, int endValue, float timeAnimation = -1.0f,
                       float delayTime = 0.1f, const std::string& format = "{0}",
                       std::function<void(int)> onChanged = nullptr, std::function<void()> onDone = nullptr);
    // Shows startValue, then reveals endValue; unrevealed characters scramble.
    static void DOText(engine::Text* uiText, const std::string& startValue, const std::string& endValue,
                       float timeAnimation = 0.25f, float delayTime = 0.1f, std::function<void()> onDone = nullptr,
                       engine::ScrambleMode scrambleMode = engine::ScrambleMode::Uppercase);
    // The id a label's count runs under.
    static std::string CountId(const engine::Text* uiText);
    static float CountTime(int endValue, float timeAnimation);
};
