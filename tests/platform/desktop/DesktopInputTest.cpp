// The desktop window's own input: a gamepad (SDL's virtual one) as keys and
// a steering stick, the fullscreen keys, and the cursor while a run is held.
// On the offscreen driver, so that no display is needed.
#include "platform/desktop/DesktopBackend.h"
#include "platform/desktop/SdlKeyMap.h"
#include "platform/desktop/SdlPadMap.h"
#include "platform/engine/Log.h"
#include "platform/engine/StaticReset.h"
#include "platform/store/Preferences.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

// The offscreen driver's GL library keeps a buffer past its unloading, out
// of reach of a suppression by name: the window's start and end are left out
// of the leak check.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DESKTOP_INPUT_LSAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(DESKTOP_INPUT_LSAN)
// GCC announces the address sanitizer with a macro of its own, Clang through the feature test
// above; either way the leak calls below are compiled in.
#define DESKTOP_INPUT_LSAN 1
#endif
#ifdef DESKTOP_INPUT_LSAN
#include <sanitizer/lsan_interface.h>
#endif

namespace {

using engine::Key;

// The last stick value lies midway between the edge of the dead zone and full deflection and must
// steer by half. Steering therefore grows from 0 at that edge instead of jumping there. The
// halving rounds to a whole number, which the tolerance absorbs.
TEST(SdlPadMapTest, TheStickSteersPastItsDeadZoneAndTheButtonsAreKeys) {
    const struct {
        Sint16 value;
        float steer;
    } sticks[] = {{0, 0.0f}, {engine::SdlPadMap::deadZone, 0.0f}, {-engine::SdlPadMap::deadZone, 0.0f},
                  {32767, 1.0f}, {-32768, -1.0f}, {static_cast<Sint16>((32767 + engine::SdlPadMap::deadZone) / 2), 0.5f}};
    for (const auto& stick : sticks) EXPECT_NEAR(engine::SdlPadMap::Steer(stick.value), stick.steer, 1e-3f) << stick.value;
    EXPECT_EQ(engine::SdlPadMap::Find(SDL_CONTROLLER_BUTTON_A), Key::Enter);
    EXPECT_EQ(engine::SdlPadMap::Find(SDL_CONTROLLER_BUTTON_B), Key::Back);
    EXPECT_EQ(engine::SdlPadMap::Find(SDL_CONTROLLER_BUTTON_DPAD_LEFT), Key::Left);
    // A button without a key gives no value, not some default key.
    EXPECT_EQ(engine::SdlPadMap::Find(SDL_CONTROLLER_BUTTON_Y), std::nullopt);
}

// Either Alt key works with either Enter key, while another modifier such as Ctrl does not count.
TEST(SdlKeyMapTest, F11AndAltEnterToggleFullscreenAndEnterAloneDoesNot) {
    EXPECT_TRUE(engine::SdlKeyMap::TogglesFullscreen(SDLK_F11, KMOD_NONE));
    EXPECT_TRUE(engine::SdlKeyMap::TogglesFullscreen(SDLK_RETURN, KMOD_LALT));
    EXPECT_TRUE(engine::SdlKeyMap::TogglesFullscreen(SDLK_KP_ENTER, KMOD_RALT));
    EXPECT_FALSE(engine::SdlKeyMap::TogglesFullscreen(SDLK_RETURN, KMOD_NONE));
    EXPECT_FALSE(engine::SdlKeyMap::TogglesFullscreen(SDLK_RETURN, KMOD_LCTRL));
}

// What is allocated until the matching LeakCheckOn is not reported as a leak. Without the
// sanitizer both functions do nothing.
void LeakCheckOff() {
#ifdef DESKTOP_INPUT_LSAN
    __lsan_disable();
#endif
}

void LeakCheckOn() {
#ifdef DESKTOP_INPUT_LSAN
    __lsan_enable();
#endif
}

class DesktopInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Stays off for the whole test. GoogleTest runs TearDown even after a skip in SetUp, so
        // the pair is always closed.
        LeakCheckOff();
        engine::StaticReset::ResetAll();
        engine::Preferences::Reset();
        engine::Log::SetConsole(false);
        // SDL reads the driver's name when its video starts, so this has to come before Init.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        engine::DesktopOptions options;
        options.startAudio = false;
        options.followsFocus = false;
        backend = std::make_unique<engine::DesktopBackend>(options);
        // The skip returns from SetUp, so no frame is ended on a window that never opened, and the
        // test body does not run.
        if (!backend->Init()) GTEST_SKIP() << "no window here: " << backend->lastError();
        // Pads are heard from the first frame shown on.
        backend->EndFrame();
    }
    void TearDown() override {
        // The virtual pad belongs to SDL, so it is detached while the backend is still there.
        if (pad >= 0) SDL_JoystickDetachVirtual(pad);
        backend.reset();
        engine::Preferences::Reset();
        engine::Log::SetConsole(true);
        LeakCheckOn();
    }

    // Starts from an empty frame each time, so the keys in it are those of this poll alone.
    engine::InputFrame Poll() {
        engine::InputFrame frame;
        backend->PollInput(frame);
        return frame;
    }
    // Takes the event by value to have an address to pass; SDL copies it into its queue, so the
    // local may go.
    static void Push(SDL_Event event) { SDL_PushEvent(&event); }
    // The event is zeroed first, so the fields not set here do not hold leftovers.
    static SDL_Event KeyDown(SDL_Keycode code, Uint16 modifiers = KMOD_NONE) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = code;
        event.key.keysym.mod = modifiers;
        return event;
    }
    static SDL_Event Mouse(Uint32 type) {
        SDL_Event event{};
        event.type = type;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = 100;
        event.button.y = 100;
        return event;
    }
    static bool Has(const std::vector<Key>& keys, Key key) { return std::find(keys.begin(), keys.end(), key) != keys.end(); }

    std::unique_ptr<engine::DesktopBackend> backend;
    // Device index of the attached virtual pad, or -1 when there is none to detach.
    int pad = -1;
};

TEST_F(DesktopInputTest, AGamepadsButtonsArriveAsKeysAndItsStickSteers) {
    pad = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                    SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(pad, 0) << SDL_GetError();
    Poll();  // the pad is plugged in
    // SDL finds a joystick by its instance only while it is open, so a result here proves that the
    // backend opened the pad in the poll above.
    SDL_Joystick* stick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(pad));
    ASSERT_NE(stick, nullptr) << "the backend opened the pad: " << SDL_GetError();

    const struct {
        SDL_GameControllerButton button;
        Key key;
    } presses[] = {{SDL_CONTROLLER_BUTTON_A, Key::Enter}, {SDL_CONTROLLER_BUTTON_B, Key::Back},
                   {SDL_CONTROLLER_BUTTON_DPAD_DOWN, Key::Down}, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, Key::Right}};
    for (const auto& press : presses) {
        // A virtual button's new state is picked up when SDL next updates its joysticks, so each
        // change needs its own poll before the next one.
        SDL_JoystickSetVirtualButton(stick, press.button, SDL_PRESSED);
        const engine::InputFrame down = Poll();
        EXPECT_TRUE(Has(down.keysDown, press.key)) << engine::Input::KeyName(press.key);
        SDL_JoystickSetVirtualButton(stick, press.button, SDL_RELEASED);
        EXPECT_TRUE(Has(Poll().keysUp, press.key)) << engine::Input::KeyName(press.key);
    }

    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    EXPECT_FLOAT_EQ(Poll().steer, 1.0f);
    // The axis has not moved since the last poll, so the steering has to come from a remembered
    // position and not from a new event.
    EXPECT_FLOAT_EQ(Poll().steer, 1.0f) << "a stick held still keeps steering";
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, -32768);
    EXPECT_FLOAT_EQ(Poll().steer, -1.0f);
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 0);
    EXPECT_FLOAT_EQ(Poll().steer, 0.0f);

    ASSERT_EQ(SDL_JoystickDetachVirtual(pad), 0);
    // Keeps TearDown from detaching the same index a second time.
    pad = -1;
    EXPECT_FLOAT_EQ(Poll().steer, 0.0f) << "unplugged, the pad steers no more";
}

TEST_F(DesktopInputTest, F11AndAltEnterToggleAFullscreenWindowThePreferencesKeep) {
    Push(KeyDown(SDLK_F11));
    engine::InputFrame frame = Poll();
    EXPECT_TRUE(backend->fullscreen());
    // Asked of SDL as well, so that the backend's own flag is not the sole witness. The mask
    // shares a bit with plain fullscreen, so either kind passes.
    EXPECT_NE(SDL_GetWindowFlags(SDL_GL_GetCurrentWindow()) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
    EXPECT_EQ(engine::Preferences::GetInt(engine::DesktopBackend::fullscreenPreference), 1);
    EXPECT_TRUE(frame.keysDown.empty()) << "the window's key is not the game's";
    Push(KeyDown(SDLK_RETURN, KMOD_LALT));
    frame = Poll();
    EXPECT_FALSE(backend->fullscreen());
    EXPECT_EQ(SDL_GetWindowFlags(SDL_GL_GetCurrentWindow()) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
    EXPECT_EQ(engine::Preferences::GetInt(engine::DesktopBackend::fullscreenPreference), 0);
    // Alt and Enter together must not also reach the game as Enter, which would confirm something
    // in a menu.
    EXPECT_FALSE(Has(frame.keysDown, Key::Enter));
    Push(KeyDown(SDLK_RETURN));
    EXPECT_TRUE(Has(Poll().keysDown, Key::Enter)) << "Enter alone is the game's";
}

TEST_F(DesktopInputTest, AKeptFullscreenChoiceOpensTheNextWindowFullscreen) {
    // The fixture's window goes first, so that each window below is opened afresh and reads the
    // preference set here.
    backend.reset();
    engine::Preferences::SetInt(engine::DesktopBackend::fullscreenPreference, 1);
    // The preference is set once for both rounds; with restoring switched off the window has to
    // open windowed in spite of it.
    for (const bool restore : {true, false}) {
        engine::DesktopOptions options;
        options.startAudio = false;
        options.restoreFullscreen = restore;
        engine::DesktopBackend window(options);
        ASSERT_TRUE(window.Init()) << window.lastError();
        EXPECT_EQ(window.fullscreen(), restore);
    }
}

// The steps run in order on one window and each builds on the one before. The last sends no mouse
// event: the button is still down from the step before, and the end of the run alone must bring
// the cursor back.
TEST_F(DesktopInputTest, TheCursorHidesOnlyWhileTheMouseIsHeldInARun) {
    const struct {
        bool playing;
        Uint32 mouse;
        bool shown;
    } steps[] = {{false, SDL_MOUSEBUTTONDOWN, true}, {false, SDL_MOUSEBUTTONUP, true},
                 {true, SDL_MOUSEBUTTONDOWN, false}, {true, SDL_MOUSEBUTTONUP, true},
                 {true, SDL_MOUSEBUTTONDOWN, false}, {false, 0, true}};
    for (const auto& step : steps) {
        backend->SetRunPlaying(step.playing);
        // 0 stands for no event in this step.
        if (step.mouse != 0) Push(Mouse(step.mouse));
        Poll();
        EXPECT_EQ(backend->cursorShown(), step.shown) << step.playing << " " << step.mouse;
        // SDL_QUERY reads SDL's own cursor state without changing it, so the backend's answer is
        // checked against what SDL really shows.
        EXPECT_EQ(SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE, step.shown);
    }
}

}  // namespace
