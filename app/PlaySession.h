#pragma once
#include "core/GameState.h"
#include "core/LevelMode.h"
#include "platform/engine/Component.h"

#include <string>
#include <string_view>

// Plays one chosen stage from the song list to its result, then quits: the
// program's --stage run. With autoPlay the game steers itself (an AutoPlayer
// starts each run); otherwise the input (a script) does everything.
class PlaySession : public engine::Component {
public:
    std::string stageId;
    LevelMode mode = LevelMode::Easy;
    bool autoPlay = false;

    // 0 while running or finished well; 2 when the stage cannot be played.
    int exitCode() const { return exit; }
    bool finished() const { return done; }
    // The last line of a finished session: "result state=... score=...
    // stars=... perfect=... notes=... accuracy=...", "stage not played:
    // REASON", or "run left: ..." when the player went back to the song list.
    std::string ResultLine() const;
    // The last line of a session stopped before its end.
    std::string UnfinishedLine(std::string_view reason) const;

protected:
    void OnCreated() override;
    void OnFrame() override;

private:
    void OnStateChanged(GameState current, GameState last);
    // Picks the stage and sets who steers; false when it cannot be played.
    bool Start();
    void TakeOverLoad();
    // Empty when the stage and its track are there, else why not.
    std::string PickStage();
    void Finish(int code, std::string reason = {});

    bool started = false;
    bool loaded = false;
    bool done = false;
    int exit = 0;
    std::string failure;
    // Set when the player left the run: the state it was left from.
    std::string leftFrom;
};
