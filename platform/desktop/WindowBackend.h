#pragma once
// What the program asks of a window backend, apart from the loop's own calls.
// Header only: the program holds the window through it without linking the
// window stack, which lives in the desktop module it opens when it needs one.
#include "platform/engine/Backend.h"
#include "platform/headless/InputScript.h"
#include "platform/headless/ScriptPlayer.h"

#include <functional>
#include <string>

namespace engine {

struct DesktopOptions {
    int width = 540;
    int height = 960;
    std::string title = "Velora";
    bool resizable = true;
    // Scaled down to fit the display; off when a size was asked for exactly
    // (pictures and benchmarks of a given size).
    bool fitToDisplay = true;
    // Opens the sound device while the window comes up, for the desktop's
    // devices to take; off where no SDL sound is played.
    bool startAudio = true;
    // Above 0: every frame advances the game by exactly this many seconds and
    // frames are not paced, so that a windowed run repeats (pictures,
    // benchmarks); such a run, like a scripted one, does not go to the
    // background with the focus.
    double fixedFrameDelta = 0.0;
    // Above 0: frames are paced to this many a second, whatever rate the
    // game asks for; 0 keeps the game's own target.
    int frameRate = 0;
    // A window that loses the focus or is minimised sends the game to the
    // background. Off for windows that share a display with other programs'
    // windows and take turns with the focus (tests).
    bool followsFocus = true;
    // F11 and Alt+Enter toggle a desktop-wide fullscreen window, kept in the
    // preferences; a run that opens at a size asked for (pictures, benchmarks)
    // opens in a window whatever was kept.
    bool restoreFullscreen = true;
};

class WindowBackend : public Backend {
public:
    // Runs the script from the first frame polled; a script that cannot go
    // on asks the game to quit.
    virtual void SetScript(InputScript script) = 0;
    virtual const ScriptPlayer& scriptPlayer() const = 0;
    // Asked when the window is closed or a quit signal arrives; without one
    // the game quits at once. The handler decides whether and when.
    virtual void SetCloseHandler(std::function<void()> handler) = 0;
    virtual const std::string& lastError() const = 0;
    // Starts the video, then opens the window on a helper thread, so that
    // the program's own start goes on meanwhile; Init then waits for it and
    // takes the GL context over. A backend that opens only in Init ignores it.
    virtual void StartOpening() {}
    // Whether a run is being played: then a held mouse hides the cursor,
    // which the menus show.
    virtual void SetRunPlaying(bool playing) { (void)playing; }
};

}  // namespace engine
