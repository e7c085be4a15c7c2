#pragma once
// The tempo detector, reached through the tempo module next to the program
// (which links SoundTouch), opened the first time a tempo is wanted.
#include <memory>
#include <string>

extern "C" {
void* GameTempoOpen(int channels, int sampleRate);
void GameTempoAdd(void* detector, const float* samples, int count);
float GameTempoBpm(void* detector);
void GameTempoClose(void* detector);
}

namespace engine {

// The tempo module's functions, as (field, symbol): the table and its binder
// are both made from this one list.
#define GAME_TEMPO_FUNCTIONS(X) \
    X(open, GameTempoOpen) \
    X(add, GameTempoAdd) \
    X(bpm, GameTempoBpm) \
    X(close, GameTempoClose)

struct TempoApi {
#define GAME_TEMPO_FIELD(field, symbol) decltype(&::symbol) field = nullptr;
    GAME_TEMPO_FUNCTIONS(GAME_TEMPO_FIELD)
#undef GAME_TEMPO_FIELD
};

class TempoDetector {
public:
    // Throws std::runtime_error, saying which library is missing, when the
    // module or SoundTouch under it cannot be opened.
    TempoDetector(int channels, int sampleRate);
    ~TempoDetector();
    TempoDetector(const TempoDetector&) = delete;
    TempoDetector& operator=(const TempoDetector&) = delete;

    // Works in place on the samples it is given.
    void Add(float* samples, int count);
    float Bpm();

    // The module's path: beside the program.
    static std::string ModulePath();
    // The module file opened from the next detector on: for tests.
    static void SetModulePath(std::string path);

private:
    std::shared_ptr<const TempoApi> api;
    void* detector = nullptr;
};

}  // namespace engine
