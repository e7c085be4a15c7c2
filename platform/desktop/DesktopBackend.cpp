#include "platform/desktop/DesktopBackend.h"

#include "platform/engine/BackgroundWork.h"

#include "platform/desktop/GlDriverPreload.h"
#include "platform/desktop/SdlAudioDevice.h"
#include "platform/desktop/SdlKeyMap.h"
#include "platform/desktop/SdlPadMap.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/Paths.h"
#include "platform/engine/Time.h"
#include "platform/headless/QuitSignals.h"
#include "platform/input/Screen.h"
#include "platform/render/GlFunctionsLoader.h"
#include "platform/store/Preferences.h"

#include <SDL2/SDL.h>
#include <stb_image.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string_view>
#include <thread>

namespace engine {
namespace {

constexpr int mouseFinger = 0;

double SecondsBetween(std::uint64_t from, std::uint64_t to) {
    return static_cast<double>(to - from) / static_cast<double>(SDL_GetPerformanceFrequency());
}

// Closing the last window sends both a close and a quit event.
void RequestQuitOnce() {
    if (!Application::Instance().quitRequested()) Application::Instance().RequestQuit();
}

// SDL quietly falls back to an invisible surface when the display is gone; a
// window nobody can see is only wanted when asked for by name.
bool FellBackToOffscreen() {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const std::string_view driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    return driver == "offscreen" && !(asked && std::string_view(asked) == "offscreen");
}

// A rate asked for on the command line outweighs the game's own.
double FramePeriod(int asked) {
    const int rate = asked > 0 ? asked : Time::targetFrameRate();
    return rate > 0 ? 1.0 / rate : 1.0 / 60.0;
}

// Vsync would hold an asked rate to the display's: it stays on only when the
// two agree, or when nothing was asked.
int SwapInterval(SDL_Window* window, int asked) {
    if (asked <= 0) return 1;
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
    return mode.refresh_rate == asked ? 1 : 0;
}

// The program's icon, as the desktop entry names it, on the window itself:
// task bars and window lists show it where no entry is installed.
void SetIcon(SDL_Window* window) {
    const std::string path = Paths::resourcesPath() + "/icons/velora.png";
    int width = 0, height = 0, channels = 0;
    stbi_uc* pixels = stbi_load(path.c_str(), &width, &height, &channels, 4);
    if (pixels == nullptr) {
        Log::WarningF("Desktop", "No window icon: {} does not read", path);
        return;
    }
    if (SDL_Surface* icon =
            SDL_CreateRGBSurfaceWithFormatFrom(pixels, width, height, 32, width * 4, SDL_PIXELFORMAT_RGBA32)) {
        SDL_SetWindowIcon(window, icon);
        SDL_FreeSurface(icon);
    }
    stbi_image_free(pixels);
}

}  // namespace

DesktopBackend::DesktopBackend(DesktopOptions options) : options(std::move(options)) {}

DesktopBackend::~DesktopBackend() { Shutdown(); }

bool DesktopBackend::Fail(const std::string& what, bool withSdlError) {
    Abandon(what, withSdlError);
    Log::Error("Desktop", error);
    return false;
}

bool DesktopBackend::Abandon(const std::string& what, bool withSdlError) {
    error = withSdlError ? fmt::format("{}: {}", what, SDL_GetError()) : what;
    Close();
    return false;
}

void DesktopBackend::StartOpening() {
    if (ready || opener.joinable()) return;
    openingBegan = std::chrono::steady_clock::now();
    // SDL's video start sets the process's locale for a moment, which would
    // race the caller's reading of numbers: it is done before returning.
    const bool started = StartVideo();
    opener = std::thread([this, started] { openedOk = started && OpenWindowAndDriver(); });
}

bool DesktopBackend::Init() {
    // The app opens the window early to learn whether it can; the loop's own
    // Init then finds it open.
    if (ready) return true;
    bool opened = false;
    if (opener.joinable()) {
        opener.join();
        opened = openedOk;
    } else {
        openingBegan = std::chrono::steady_clock::now();
        opened = Open();
    }
    if (!opened) {
        Log::Error("Desktop", error);
        return false;
    }
    if (SDL_GL_MakeCurrent(window, context) != 0) return Fail("cannot use the GL context");
    LoadGlFunctions();
    // The driver is in by now; the helper that loaded it is done.
    GlDriverPreload::Wait();
    // Vsync where the driver honours it; EndFrame paces the rest.
    SDL_GL_SetSwapInterval(SwapInterval(window, options.frameRate));
    if (options.restoreFullscreen && Preferences::GetInt(fullscreenPreference, 0) == 1) SetFullscreen(true);
    UpdateScreenSize();
    Log::InfoF("Desktop", "Window {}x{} ({}), GL {}", windowSize.x, windowSize.y, SDL_GetCurrentVideoDriver(),
               reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    frameStart = SDL_GetPerformanceCounter();
    // The icon and the pads come with this window's first frame.
    firstFrameShown = false;
    ready = true;
    return true;
}

bool DesktopBackend::Open() { return StartVideo() && OpenWindowAndDriver(); }

bool DesktopBackend::StartVideo() {
    // Touches must not also arrive as mouse clicks, or a tap would be two fingers.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return Abandon("SDL video init failed");
    videoStarted = true;
    if (FellBackToOffscreen()) return Abandon("the display cannot be reached", false);
    return true;
}

void DesktopBackend::StartPads() {
    // Pads are a bonus: without them the keys and the mouse still play. SDL's
    // own mapping database knows the common pads; SDL_GAMECONTROLLERCONFIG
    // adds others. Each one plugged in, also before this, arrives as an
    // added-device event. SDL drops a pad's input while the window lacks the
    // focus; a window that does not follow the focus (it shares the display
    // with others) hears it.
    if (!options.followsFocus) SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        Log::WarningF("Desktop", "No gamepads: {}", SDL_GetError());
    else
        padsStarted = true;
}

namespace {

// The driver's shader compiler sets itself up on the first program it is
// given, a sizeable one-off: paid here, while the caller still builds the
// scene, the first frame's programs compile at their own small cost.
void WarmShaderCompiler() {
    const char* sources[] = {"#version 330 core\nvoid main() { gl_Position = vec4(0.0); }\n",
                             "#version 330 core\nout vec4 color;\nvoid main() { color = vec4(1.0); }\n"};
    const GLenum stages[] = {GL_VERTEX_SHADER, GL_FRAGMENT_SHADER};
    const GLuint program = glCreateProgram();
    GLuint shaders[2] = {};
    for (int i = 0; i < 2; ++i) {
        shaders[i] = glCreateShader(stages[i]);
        glShaderSource(shaders[i], 1, &sources[i], nullptr);
        glCompileShader(shaders[i]);
        glAttachShader(program, shaders[i]);
    }
    glLinkProgram(program);
    for (const GLuint shader : shaders) glDeleteShader(shader);
    glDeleteProgram(program);
}

}  // namespace

// SDL's video on X11 may be used from any thread, one at a time.
bool DesktopBackend::OpenWindowAndDriver() {
    // The sound device's probe touches nothing of the video's: it runs while
    // the window and its GL context are made, and the scene is built.
    if (options.startAudio) SdlAudioDevice::StartOpening();
    if (!OpenWindow()) return false;
    // The caller reads the table only once this is done.
    LoadGlFunctions();
    WarmShaderCompiler();
    // Whoever draws makes it current on their own thread.
    SDL_GL_MakeCurrent(window, nullptr);
    return true;
}

bool DesktopBackend::OpenWindow() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    glm::ivec2 size{options.width, options.height};
    SDL_Rect usable{};
    if (options.fitToDisplay && SDL_GetDisplayUsableBounds(0, &usable) == 0)
        size = FitWindow(size, {usable.w, usable.h});
    window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x, size.y,
                              flags);
    if (!window) return Abandon("cannot create the window");
    context = SDL_GL_CreateContext(window);
    if (!context) return Abandon("cannot create a GL 3.3 core context");
    return true;
}

glm::ivec2 DesktopBackend::FitWindow(glm::ivec2 wanted, glm::ivec2 usable) {
    // Title bars are not part of the usable area.
    constexpr double room = 0.9;
    if (wanted.x <= 0 || wanted.y <= 0 || usable.x <= 0 || usable.y <= 0) return wanted;
    const double scale = std::min({1.0, room * usable.x / wanted.x, room * usable.y / wanted.y});
    return {std::max(1, static_cast<int>(wanted.x * scale)), std::max(1, static_cast<int>(wanted.y * scale))};
}

void DesktopBackend::Shutdown() {
    if (opener.joinable()) opener.join();
    ready = false;
    Close();
}

void DesktopBackend::Close() {
    SdlAudioDevice::DropOpening();
    touches.Clear();
    fingerSlots.clear();
    ClosePads();
    if (padsStarted) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    padsStarted = false;
    if (context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
    context = nullptr;
    if (window) SDL_DestroyWindow(window);
    window = nullptr;
    if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    videoStarted = false;
}

double DesktopBackend::NextFrameDelta() {
    const std::uint64_t now = SDL_GetPerformanceCounter();
    const double measured = SecondsBetween(frameStart, now);
    frameStart = now;
    const double delta =
        options.fixedFrameDelta > 0.0 ? options.fixedFrameDelta : std::clamp(measured, 0.0, maxFrameDelta);
    scriptFrameBegan = scriptClock;
    scriptClock += delta;
    return delta;
}

glm::ivec2 DesktopBackend::drawableSize() const { return pixelSize; }

void DesktopBackend::UpdateScreenSize() {
    SDL_GetWindowSize(window, &windowSize.x, &windowSize.y);
    SDL_GL_GetDrawableSize(window, &pixelSize.x, &pixelSize.y);
    Screen::SetSize(pixelSize.x, pixelSize.y);
}

glm::vec2 DesktopBackend::WindowToScreen(int x, int y) const {
    // Window points to drawable pixels, with the origin moved to bottom-left.
    const float scaleX = windowSize.x > 0 ? static_cast<float>(pixelSize.x) / windowSize.x : 1.0f;
    const float scaleY = windowSize.y > 0 ? static_cast<float>(pixelSize.y) / windowSize.y : 1.0f;
    return {static_cast<float>(x) * scaleX, static_cast<float>(pixelSize.y) - static_cast<float>(y) * scaleY};
}

int DesktopBackend::FingerSlot(std::int64_t sdlFinger, bool create) {
    const auto found = fingerSlots.find(sdlFinger);
    if (found != fingerSlots.end()) return found->second;
    if (!create) return -1;
    // Lowest free id above the mouse's, so ids stay small like a phone's.
    const auto taken = [this](int slot) {
        return std::any_of(fingerSlots.begin(), fingerSlots.end(),
                           [slot](const auto& entry) { return entry.second == slot; });
    };
    int slot = mouseFinger + 1;
    while (taken(slot)) ++slot;
    fingerSlots[sdlFinger] = slot;
    return slot;
}

void DesktopBackend::SetPaused(bool value) {
    if (paused == value) return;
    paused = value;
    if (paused) touches.EndAll();
    Application::Instance().NotifyPause(paused);
}

void DesktopBackend::HandleWindowEvent(const SDL_WindowEvent& event) {
    // Only a person's run follows the focus. One on a fixed clock or played by
    // a script repeats whatever else the desktop does (another window opening
    // takes the focus); a script sends it away with its own app lines.
    const bool followsFocus = options.followsFocus && !(options.fixedFrameDelta > 0.0) && player.script().empty();
    switch (event.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED: UpdateScreenSize(); break;
        // Out of the player's sight either way; only focus brings it back.
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
            if (followsFocus) SetPaused(true);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: SetPaused(false); break;
        case SDL_WINDOWEVENT_CLOSE: AskToClose(); break;
        default: break;
    }
}

void DesktopBackend::HandleFingerEvent(const SDL_Event& event) {
    const SDL_TouchFingerEvent& finger = event.tfinger;
    const glm::vec2 position{finger.x * static_cast<float>(pixelSize.x),
                             (1.0f - finger.y) * static_cast<float>(pixelSize.y)};
    const int slot = FingerSlot(finger.fingerId, event.type == SDL_FINGERDOWN);
    if (slot < 0) return;
    if (event.type == SDL_FINGERDOWN) touches.Begin(slot, position);
    else if (event.type == SDL_FINGERMOTION) touches.Move(slot, position);
    else {
        touches.End(slot, position);
        fingerSlots.erase(finger.fingerId);
    }
}

void DesktopBackend::HandleMouseEvent(const SDL_Event& event) {
    // Touch screens also report as a mouse; those arrive as finger events.
    if (event.type == SDL_MOUSEMOTION) {
        if (event.motion.which != SDL_TOUCH_MOUSEID)
            touches.Move(mouseFinger, WindowToScreen(event.motion.x, event.motion.y));
        return;
    }
    if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) return;
    const glm::vec2 position = WindowToScreen(event.button.x, event.button.y);
    mouseHeld = event.type == SDL_MOUSEBUTTONDOWN;
    if (mouseHeld) touches.Begin(mouseFinger, position);
    else touches.End(mouseFinger, position);
    ShowCursor(!(runPlaying && mouseHeld));
}

// The pointer would stand over the road the ball runs on while the mouse
// steers; in the menus it points.
void DesktopBackend::SetRunPlaying(bool playing) {
    runPlaying = playing;
    ShowCursor(!(runPlaying && mouseHeld));
}

void DesktopBackend::ShowCursor(bool shown) {
    if (shown == cursorVisible) return;
    cursorVisible = shown;
    if (videoStarted) SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

void DesktopBackend::SetFullscreen(bool on) {
    if (window == nullptr) return;
    if (SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::WarningF("Desktop", "Cannot {} fullscreen: {}", on ? "go" : "leave", SDL_GetError());
        return;
    }
    isFullscreen = on;
    Preferences::SetInt(fullscreenPreference, on ? 1 : 0);
    // The interface fits the new size as it fits any window's.
    UpdateScreenSize();
}

void DesktopBackend::OpenPad(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
    if (pad == nullptr) {
        Log::WarningF("Desktop", "Cannot open gamepad {}: {}", deviceIndex, SDL_GetError());
        return;
    }
    // Opened again, SDL counts one more user: the second one goes.
    if (std::find(pads.begin(), pads.end(), pad) != pads.end()) {
        SDL_GameControllerClose(pad);
        return;
    }
    pads.push_back(pad);
    Log::InfoF("Desktop", "Gamepad: {}", SDL_GameControllerName(pad) ? SDL_GameControllerName(pad) : "unnamed");
}

void DesktopBackend::ClosePads() {
    for (SDL_GameController* pad : pads) SDL_GameControllerClose(pad);
    pads.clear();
    padSteer.clear();
}

void DesktopBackend::HandlePadEvent(const SDL_Event& event, InputFrame& frame) {
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED: OpenPad(event.cdevice.which); break;
        case SDL_CONTROLLERDEVICEREMOVED: {
            SDL_GameController* gone = SDL_GameControllerFromInstanceID(event.cdevice.which);
            padSteer.erase(event.cdevice.which);
            if (gone == nullptr) break;
            std::erase(pads, gone);
            SDL_GameControllerClose(gone);
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (const std::optional<Key> key =
                    SdlPadMap::Find(static_cast<SDL_GameControllerButton>(event.cbutton.button)))
                (event.type == SDL_CONTROLLERBUTTONDOWN ? frame.keysDown : frame.keysUp).push_back(*key);
            break;
        case SDL_CONTROLLERAXISMOTION:
            if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
                padSteer[event.caxis.which] = SdlPadMap::Steer(event.caxis.value);
            break;
        default: break;
    }
}

void DesktopBackend::HandleKeyEvent(const SDL_KeyboardEvent& event, InputFrame& frame) {
    if (event.repeat) return;
    if (SdlKeyMap::TogglesFullscreen(event.keysym.sym, event.keysym.mod)) {
        // The key is the window's: the game does not also read an Enter.
        if (event.type == SDL_KEYDOWN) SetFullscreen(!isFullscreen);
        return;
    }
    const std::optional<Key> key = SdlKeyMap::Find(event.keysym.sym);
    if (key) (event.type == SDL_KEYDOWN ? frame.keysDown : frame.keysUp).push_back(*key);
}

void DesktopBackend::HandleEvent(const SDL_Event& event, InputFrame& frame) {
    switch (event.type) {
        case SDL_QUIT: AskToClose(); break;
        case SDL_WINDOWEVENT: HandleWindowEvent(event.window); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION: HandleMouseEvent(event); break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: HandleFingerEvent(event); break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: HandleKeyEvent(event.key, frame); break;
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
        case SDL_CONTROLLERAXISMOTION: HandlePadEvent(event, frame); break;
        default: break;
    }
}

// Closing the last window sends both a close and a quit event: the handler
// hears one request per frame.
void DesktopBackend::AskToClose() {
    if (closeAskedOn == framesPolled) return;
    closeAskedOn = framesPolled;
    if (onClose) onClose();
    else RequestQuitOnce();
}

void DesktopBackend::PollInput(InputFrame& frame) {
    frame.keysDown.clear();
    frame.keysUp.clear();
    SDL_Event event;
    while (SDL_PollEvent(&event)) HandleEvent(event, frame);
    frame.steer = 0.0f;
    for (const auto& [pad, steer] : padSteer) frame.steer += steer;
    frame.steer = std::clamp(frame.steer, -1.0f, 1.0f);
    if (const int signal = QuitSignals::Take(); signal != 0) {
        Log::InfoF("Desktop", "{}: closing", QuitSignals::Name(signal));
        AskToClose();
    }
    const bool failedBefore = !player.failure().empty();
    player.Play(framesPolled, scriptFrameBegan, glm::vec2(pixelSize), touches, frame);
    if (!failedBefore && !player.failure().empty()) RequestQuitOnce();
    ++framesPolled;
    frame.touches = touches.Step();
    ClearFrame();
}

// At the start of the frame rather than in Render, which runs after the
// render systems have drawn.
void DesktopBackend::ClearFrame() {
    glViewport(0, 0, pixelSize.x, pixelSize.y);
    glClearColor(clearColor.r, clearColor.g, clearColor.b, clearColor.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// On a fixed clock the run must not depend on how fast workers are: work in
// flight is finished within the frame that started it (up to a bound).
void DesktopBackend::WaitForWorkers() {
    const std::uint64_t start = SDL_GetPerformanceCounter();
    while (BackgroundWork::Pending() > 0 && SecondsBetween(start, SDL_GetPerformanceCounter()) < maxWorkerWait)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void DesktopBackend::EndFrame() {
    SDL_GL_SwapWindow(window);
    if (!firstFrameShown) {
        firstFrameShown = true;
        const std::chrono::duration<double, std::milli> waited = std::chrono::steady_clock::now() - openingBegan;
        Log::InfoF("Desktop", "First frame shown {:.0f} ms after the window began to open", waited.count());
        // Neither is seen in the first frame: they wait for it.
        SetIcon(window);
        StartPads();
    }
    if (options.fixedFrameDelta > 0.0) {
        WaitForWorkers();
        return;
    }
    const double remaining = FramePeriod(options.frameRate) - SecondsBetween(frameStart, SDL_GetPerformanceCounter());
    if (remaining > 0.0) std::this_thread::sleep_for(std::chrono::duration<double>(remaining));
}

}  // namespace engine
