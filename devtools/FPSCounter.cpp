/*
 * Keeps the rates of the latest frames in a ring buffer for highest, average and lowest, and apart
 * from it counts frames against the real clock for the current rate. Both are updated once per
 * late frame through Count, which gets its times as arguments.
 */
#include "devtools/FPSCounter.h"

#include "platform/engine/Time.h"

#include <algorithm>
#include <numeric>

void FPSCounter::OnCreated() { m_FpsNextPeriod = static_cast<float>(engine::Time::realtimeSinceStartup()) + period; }

void FPSCounter::OnLateFrame() {
    Count(engine::Time::unscaledDeltaTime(), static_cast<float>(engine::Time::realtimeSinceStartup()));
}

void FPSCounter::Count(float unscaledDeltaTime, float realTime) {
    // At least one slot, so the average never divides by zero; a changed frameRange restarts the
    // window from zeros.
    const int range = std::max(frameRange, 1);
    if (static_cast<int>(fpsBuffer.size()) != range) {
        fpsBuffer.assign(static_cast<std::size_t>(range), 0);
        fpsBufferIndex = 0;
    }
    // A frame of no length (a paused or stepped clock) has no rate: it is not stored.
    if (unscaledDeltaTime > 0.0f) {
        fpsBuffer[static_cast<std::size_t>(fpsBufferIndex)] = static_cast<int>(1.0f / unscaledDeltaTime);
        fpsBufferIndex = (fpsBufferIndex + 1) % range;
    }
    AverageFPS = std::accumulate(fpsBuffer.begin(), fpsBuffer.end(), 0) / range;
    HighestFPS = *std::max_element(fpsBuffer.begin(), fpsBuffer.end());
    LowestFPS = *std::min_element(fpsBuffer.begin(), fpsBuffer.end());
    ++m_FpsAccumulator;
    if (realTime > m_FpsNextPeriod) {
        // 15 frames in a half-second period give 15 / 0.5 = 30.
        CurentFPS = static_cast<int>(static_cast<float>(m_FpsAccumulator) / period);
        m_FpsNextPeriod += period;
        m_FpsAccumulator = 0;
    }
}
