#pragma once
// This frame's touches and keys, as the backend reported them. Touch
// positions are pixels with the origin at the bottom left.
#include <glm/glm.hpp>

#include <bitset>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    glm::vec2 position{0.0f};
    glm::vec2 deltaPosition{0.0f};
    TouchPhase phase = TouchPhase::Began;
};

// Escape is the phone's back key.
enum class Key {
    Escape, Back = Escape, Space, Enter, Backspace, Tab, Left, Right, Up, Down,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    LeftShift, LeftControl,
    Count
};

struct InputFrame {
    std::vector<Touch> touches;
    std::vector<Key> keysDown;
    std::vector<Key> keysUp;
    // A gamepad's stick across, -1 (left) to 1 (right), past its dead zone.
    float steer = 0.0f;
};

class Input {
public:
    // The readers are inline: the game and the interface ask them every frame.
    static int touchCount() { return static_cast<int>(state_.frame.touches.size()); }
    // Out of range answers a default touch (and logs).
    static Touch GetTouch(int index);
    static const std::vector<Touch>& touches() { return state_.frame.touches; }
    static bool GetKeyDown(Key key) { return Valid(key) && state_.down.test(Index(key)); }
    static bool GetKey(Key key) { return Valid(key) && state_.held.test(Index(key)); }
    static bool GetKeyUp(Key key) { return Valid(key) && state_.up.test(Index(key)); }
    // Some key went down this frame (and was not taken).
    static bool AnyKeyDown() { return state_.down.any(); }

    // Takes this frame's press of a key away from everyone reading after
    // (the interface uses the back key before the game sees it).
    static void UseKey(Key key);

    // Steering without a finger, -1 (left) to 1 (right): the arrow keys,
    // A and D, and a gamepad's stick or d-pad (which arrives as the arrows).
    static float SteerAxis() {
        // No key held and no stick: most frames, and the sum is 0 then.
        if (state_.held.none() && state_.frame.steer == 0.0f) return 0.0f;
        return SteerSum();
    }
    // A tap at a screen point, as a finger's press and lift on the next two
    // frames: what a key press stands for where the screen waits for a tap.
    static void QueueTap(glm::vec2 position);
    // The finger id such taps arrive with, above any real finger's.
    static constexpr int keyFinger = 99;

    // Called by the loop after the backend's PollInput, which hands its frame
    // over rather than copying it.
    static void SetFrame(InputFrame frame);
    // The same, trading places with the frame before, which comes back in
    // frame: a loop that polls into it again keeps the vectors' room. Inline:
    // most frames bring nothing after a frame of nothing, which changes
    // nothing, not even the steer traded back.
    static void TakeFrame(InputFrame& frame) {
        if (quiet_ && frame.touches.empty() && frame.keysDown.empty() && frame.keysUp.empty() &&
            frame.steer == 0.0f)
            return;
        TakeBusyFrame(frame);
    }
    static void Reset();

    // Names as written in scripts: "Escape", "Space", "A", "0", "F1", ...
    static std::string_view KeyName(Key key);
    static std::optional<Key> ParseKey(std::string_view name);

private:
    static constexpr std::size_t kKeyCount = static_cast<std::size_t>(Key::Count);
    static std::size_t Index(Key key) { return static_cast<std::size_t>(key); }
    static bool Valid(Key key) { return Index(key) < kKeyCount; }

    struct State {
        InputFrame frame;
        // A queued tap's point, and whether its press has gone out.
        std::optional<glm::vec2> tap;
        bool tapPressed = false;
        std::bitset<kKeyCount> held;
        std::bitset<kKeyCount> down;
        std::bitset<kKeyCount> up;
    };
    static State state_;

    static float SteerSum();
    static void AddTap();
    static void TakeBusyFrame(InputFrame& frame);
    // The frame in hand holds no finger, key or steer, no key went down or
    // up in it and no tap waits.
    static inline bool quiet_ = true;
};

// Built before anything runs, and defined once the class is whole, as its
// defaults need.
constinit inline Input::State Input::state_{};

}  // namespace engine
