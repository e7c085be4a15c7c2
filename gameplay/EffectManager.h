#pragma once
#include "core/BaseSingleton.h"

// The in-game effects the running level triggers on hits and at the end of a
// run. Counts what was asked so a headless run can be checked.
class EffectManager : public BaseSingleton<EffectManager> {
public:
    static void PlayPerfectFx();
    static void PlayNormal();
    static void PlayFirework();

    static inline int perfectCount = 0;
    static inline int normalCount = 0;
    static inline int fireworkCount = 0;
    static void ResetStatics();
};
