#pragma once
#include "core/BaseSingleton.h"

// The running level. Set-up, start and clean-up are called by the core
// manager; the level itself is built in later work on the road.
class LevelManager : public BaseSingleton<LevelManager> {
public:
    static void InitLevel(float startTime);
    static void StartLevel();
    static void CleanLevel();

    // Calls seen so far, for tests of the core manager.
    static inline int initCount = 0;
    static inline int startCount = 0;
    static inline int cleanCount = 0;
    static inline float lastInitTime = 0.0f;

    static void ResetStatics();
};
