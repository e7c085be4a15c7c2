#pragma once
#include <cstdint>
#include <string_view>

// The one global game state. Values are stored and logged, so keep them fixed.
enum class GameState : std::int32_t {
    None = 0,
    LoadData = 1,
    Idle = 2,
    LoadGame = 3,
    Init = 4,
    Ready = 5,
    Play = 6,
    Pause = 7,
    RebornContinue = 8,
    RebornCheckPoint = 9,
    WaitGameOver = 10,
    GameOver = 11,
    WaitComplete = 12,
    Complete = 13,
    Restart = 14,
    Next = 15,
    Tutorial = 16,
    Shop = 17,
};

// The enumerator's name as written: log lines and analytics print it.
std::string_view ToString(GameState state);
