/*
 * Declares static helpers that animate a graphic and take an optional callback for the end. They
 * keep no state between calls, so two animations started on one graphic know nothing of each
 * other.
 */
#pragma once
#include <glm/vec2.hpp>

#include <functional>

namespace engine {
class Graphic;
}

// Fades, pops and moves of interface graphics.
class GraphicExtend {
public:
    using Done = std::function<void()>;

    // Fades in (real time), waits, then fades back (game time) with reverse.
    static void DOFadeInOut(engine::Graphic* graphic, float timeAnimationIn = 0.125f, float timeAppear = 0.75f,
                            float timeAnimationOut = 0.125f, float startValue = 0.0f, float endValue = 1.0f,
                            float delayTime = 0.0f, bool reverse = true, Done actionOnDone = nullptr);
    // The one-way form of DOFadeInOut, in real time throughout.
    static void DOFadeIn(engine::Graphic* graphic, float timeAnimation = 0.5f, float delayTime = 0.0f,
                         float startValue = 0.0f, float endValue = 1.0f, Done actionOnDone = nullptr);
    // Grows from 0 to full size, holds, then shrinks back to 0, in game time.
    static void DOScaleInOut(engine::Graphic* graphic, float timeIn, float timeAppear, float timeOut,
                             Done actionOnDone = nullptr);
    // timeAnimation covers the whole pop, the hold included.
    static void DOScaleInOut(engine::Graphic* graphic, float timeAnimation = 0.5f, Done actionOnDone = nullptr);
    // From startValue to endValue after the delay, real time.
    static void DOScale(engine::Graphic* graphic, float timeAnimation = 0.25f, float startValue = 0.0f,
                        float endValue = 1.0f, float timeDelay = 0.1f, Done actionOnDone = nullptr);
    // posY is the anchored height to arrive at, not a distance.
    static void DoMoveY(engine::Graphic* graphic, float posY = 60.0f, float timeAnimation = 0.25f,
                        Done actionOnDone = nullptr);
    // yOffset is a distance: from y 20 the default ends at 80.
    static void DOOffsetY(engine::Graphic* graphic, float yOffset = 60.0f, float timeAnimation = 0.25f,
                          float timeDelay = 0.25f, Done actionOnDone = nullptr);
    static void SetAnchorPos(engine::Graphic* graphic, glm::vec2 position);
};
