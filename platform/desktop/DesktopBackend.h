#pragma once
// The desktop backend: an SDL2 window with a GL 3.3 core context, mouse and
// touch as fingers, keys as engine keys, and its own pacing (the game's
// 60 fps, or the rate the program asks for) because vsync is not honoured
// everywhere (virtual X servers ignore it). An input
// script plays into the same fingers as the mouse, so a scripted run can be
// watched. Closing the window and a quit signal both go to the close handler.
#include "platform/desktop/WindowBackend.h"
#include "platform/headless/ScriptPlayer.h"
#include "platform/headless/TouchTracker.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

struct SDL_Window;
union SDL_Event;
struct SDL_WindowEvent;
struct SDL_KeyboardEvent;
struct _SDL_GameController;

namespace engine {

class DesktopBackend : public WindowBackend {
public:
    explicit DesktopBackend(DesktopOptions options = {});
    ~DesktopBackend() override;
    DesktopBackend(const DesktopBackend&) = delete;
    DesktopBackend& operator=(const DesktopBackend&) = delete;

    // Opens the window once (later calls answer true), or waits for the
    // opening StartOpening began. False, with lastError() set and logged,
    // when no window or context can be made.
    bool Init() override;
    void StartOpening() override;
    double NextFrameDelta() override;
    void PollInput(InputFrame& frame) override;
    // Drawing is the render systems' job; the frame was cleared as it began.
    void Render() override {}
    void EndFrame() override;
    void Shutdown() override;
    bool IsHeadless() const override { return false; }

    void SetScript(InputScript script) override { player.SetScript(std::move(script)); }
    ScriptPlayer& scriptPlayer() { return player; }
    const ScriptPlayer& scriptPlayer() const override { return player; }
    void SetCloseHandler(std::function<void()> handler) override { onClose = std::move(handler); }
    void SetRunPlaying(bool playing) override;

    // A desktop-wide fullscreen window, or back to the window it was; the
    // choice is kept in the preferences ("fullscreen").
    void SetFullscreen(bool on);
    bool fullscreen() const { return isFullscreen; }
    bool cursorShown() const { return cursorVisible; }
    static constexpr const char* fullscreenPreference = "fullscreen";

    void SetClearColor(glm::vec4 color) { clearColor = color; }
    glm::vec4 clearColorValue() const { return clearColor; }
    const std::string& lastError() const override { return error; }
    // Drawable size in pixels (larger than the window on high-density screens).
    glm::ivec2 drawableSize() const;

    // The asked size, scaled down with its shape kept until it fits the
    // display's usable area with room left for the window's frame.
    static glm::ivec2 FitWindow(glm::ivec2 wanted, glm::ivec2 usable);

    // Longest frame the game is told about: a stall (window drag, debugger)
    // must not fast-forward the game.
    static constexpr double maxFrameDelta = 0.25;
    // Longest a fixed-clock frame waits for workers, seconds.
    static constexpr double maxWorkerWait = 20.0;

private:
    bool Fail(const std::string& what, bool withSdlError = true);
    // The video, then the window, its context (current nowhere once done)
    // and the sound driver; false with `error` set and all of it closed
    // again. The second half may run on a helper thread.
    bool Open();
    bool StartVideo();
    // After the first frame is shown.
    void StartPads();
    bool OpenWindowAndDriver();
    bool Abandon(const std::string& what, bool withSdlError = true);
    bool OpenWindow();
    // Closes what Open made; Shutdown first waits for an opening in flight.
    void Close();
    void HandleEvent(const SDL_Event& event, InputFrame& frame);
    void HandleWindowEvent(const SDL_WindowEvent& event);
    void HandleMouseEvent(const SDL_Event& event);
    void HandleFingerEvent(const SDL_Event& event);
    void HandleKeyEvent(const SDL_KeyboardEvent& event, InputFrame& frame);
    void HandlePadEvent(const SDL_Event& event, InputFrame& frame);
    void OpenPad(int deviceIndex);
    void ClosePads();
    void ShowCursor(bool shown);
    void AskToClose();
    void UpdateScreenSize();
    void ClearFrame();
    glm::vec2 WindowToScreen(int x, int y) const;
    int FingerSlot(std::int64_t sdlFinger, bool create);
    void SetPaused(bool paused);
    void WaitForWorkers();

    DesktopOptions options;
    SDL_Window* window = nullptr;
    void* context = nullptr;
    bool videoStarted = false;
    bool padsStarted = false;
    std::thread opener;
    // Written by the opener, read once it has been joined.
    bool openedOk = false;
    bool ready = false;
    std::string error;
    glm::vec4 clearColor{0.05f, 0.05f, 0.08f, 1.0f};
    TouchTracker touches;
    ScriptPlayer player;
    long framesPolled = 0;
    long closeAskedOn = -1;
    std::function<void()> onClose;
    std::map<std::int64_t, int> fingerSlots;
    std::uint64_t frameStart = 0;
    // From the start of the opening to the first frame on screen, logged once.
    std::chrono::steady_clock::time_point openingBegan;
    bool firstFrameShown = false;
    // Game seconds the frames have told so far, and before the frame in
    // hand: the input script's clock.
    double scriptClock = 0.0;
    double scriptFrameBegan = 0.0;
    bool paused = false;
    glm::ivec2 windowSize{0};
    glm::ivec2 pixelSize{0};
    std::vector<_SDL_GameController*> pads;
    // The last sideways value of each pad's stick, summed into the frame.
    std::map<int, float> padSteer;
    bool isFullscreen = false;
    bool runPlaying = false;
    bool mouseHeld = false;
    bool cursorVisible = true;
};

}  // namespace engine
