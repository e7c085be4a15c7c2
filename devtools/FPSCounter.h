#pragma once
#include "platform/engine/Component.h"

#include <vector>

// The frame rate over the last frames (highest, average, lowest) and as
// counted over each half second.
class FPSCounter : public engine::Component {
public:
    static constexpr float period = 0.5f;

    int frameRange = 60;
    std::vector<int> fpsBuffer;
    int fpsBufferIndex = 0;
    float m_FpsNextPeriod = 0.0f;
    int m_FpsAccumulator = 0;

    int AverageFPS = 0;
    int HighestFPS = 0;
    int LowestFPS = 0;
    int CurentFPS = 0;

    // One frame of that length ending at realTime (seconds since start).
    void Count(float unscaledDeltaTime, float realTime);

protected:
    void OnCreated() override;
    void OnLateFrame() override;
};
