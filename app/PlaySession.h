#pragma once
#include "core/GameState.h"
#include "core/LevelMode.h"
#include "platform/engine/Component.h"

#include <functional>
#include <string>

// Plays one chosen stage from the song list to its result, then quits: the
// program's --stage run. With autoPlay the game steers itself and a touch on
// the panel starts each run; otherwise the input (a script) does everything.
class PlaySession : public engine::Component {
public:
    std::string stageId;
    LevelMode mode = LevelMode::Easy;
    bool autoPlay = false;
    // Delivers one tap on the touch panel (down now, up a frame later).
    std::function<void()> tapPanel;

    // 0 while running or finished well; 2 when the stage cannot be played.
    int exitCode() const { return exit; }
    bool finished() const { return done; }
    // "result state=... score=... stars=... perfect=... notes=... accuracy=...",
    // or "stage not played: REASON" when the stage could not be played.
    std::string ResultLine() const;

protected:
    void OnCreated() override;
    void OnFrame() override;

private:
    void OnStateChanged(GameState current);
    // Empty when the stage and its track are there, else why not.
    std::string PickStage();
    void Finish(int code, std::string reason = {});

    bool started = false;
    bool loaded = false;
    bool done = false;
    int exit = 0;
    std::string failure;
};
