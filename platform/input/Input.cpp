#include "platform/input/Input.h"

#include "platform/engine/Log.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <utility>

namespace engine {
namespace {

constexpr std::size_t kKeyCount = static_cast<std::size_t>(Key::Count);

struct InputState {
    InputFrame frame;
    // A queued tap's point, and whether its press has gone out.
    std::optional<glm::vec2> tap;
    bool tapPressed = false;
    std::bitset<kKeyCount> held;
    std::bitset<kKeyCount> down;
    std::bitset<kKeyCount> up;
};

// Built before anything runs: every key asked for each frame would
// otherwise ask first whether it was built.
constinit InputState state;

InputState& State() { return state; }

std::size_t Index(Key key) { return static_cast<std::size_t>(key); }

bool Valid(Key key) { return Index(key) < kKeyCount; }

// In enum order, so a key's name is found by its value.
constexpr std::array<std::string_view, kKeyCount> kKeyNames = {
    "Escape", "Space", "Enter", "Backspace", "Tab", "Left", "Right", "Up", "Down",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
    "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "LeftShift", "LeftControl",
};

}  // namespace

int Input::touchCount() { return static_cast<int>(State().frame.touches.size()); }

Touch Input::GetTouch(int index) {
    const std::vector<Touch>& touches = State().frame.touches;
    if (index < 0 || index >= static_cast<int>(touches.size())) {
        Log::WarningF("Input", "GetTouch({}) out of range: {} touches", index, touches.size());
        return {};
    }
    return touches[static_cast<std::size_t>(index)];
}

const std::vector<Touch>& Input::touches() { return State().frame.touches; }

bool Input::GetKeyDown(Key key) { return Valid(key) && State().down.test(Index(key)); }
bool Input::GetKey(Key key) { return Valid(key) && State().held.test(Index(key)); }
bool Input::GetKeyUp(Key key) { return Valid(key) && State().up.test(Index(key)); }
bool Input::AnyKeyDown() { return State().down.any(); }

void Input::UseKey(Key key) {
    if (Valid(key)) State().down.reset(Index(key));
}

float Input::SteerAxis() {
    const InputState& s = State();
    // No key held and no stick: most frames, and the sum below is 0 then.
    if (s.held.none() && s.frame.steer == 0.0f) return 0.0f;
    const auto held = [&s](Key a, Key b) { return s.held.test(Index(a)) || s.held.test(Index(b)); };
    const float keys = (held(Key::Right, Key::D) ? 1.0f : 0.0f) - (held(Key::Left, Key::A) ? 1.0f : 0.0f);
    return std::clamp(keys + s.frame.steer, -1.0f, 1.0f);
}

void Input::QueueTap(glm::vec2 position) {
    InputState& s = State();
    if (s.tap) return;
    s.tap = position;
    s.tapPressed = false;
    quiet_ = false;
}

namespace {

// A queued tap goes down this frame and up the next, after the real fingers.
// Apart from the frame's taking, which most frames do without a tap.
[[gnu::noinline]] void AddTap(InputState& s) {
    s.frame.touches.push_back(Touch{Input::keyFinger, *s.tap, glm::vec2(0.0f),
                                    s.tapPressed ? TouchPhase::Ended : TouchPhase::Began});
    if (s.tapPressed) s.tap.reset();
    s.tapPressed = true;
}

}  // namespace

void Input::SetFrame(InputFrame frame) { TakeFrame(frame); }

void Input::TakeBusyFrame(InputFrame& frame) {
    InputState& s = State();
    // Two empty lists are left where they are: most frames bring no finger
    // and no key.
    const auto trade = [](auto& mine, auto& theirs) {
        if (!mine.empty() || !theirs.empty()) mine.swap(theirs);
    };
    trade(s.frame.touches, frame.touches);
    trade(s.frame.keysDown, frame.keysDown);
    trade(s.frame.keysUp, frame.keysUp);
    std::swap(s.frame.steer, frame.steer);
    if (s.tap) AddTap(s);
    s.down.reset();
    s.up.reset();
    for (const Key key : s.frame.keysDown) {
        if (!Valid(key)) continue;
        s.down.set(Index(key));
        s.held.set(Index(key));
    }
    // Down and up in one frame: reported as both, not held afterwards.
    for (const Key key : s.frame.keysUp) {
        if (!Valid(key)) continue;
        s.up.set(Index(key));
        s.held.reset(Index(key));
    }
    quiet_ = s.frame.touches.empty() && s.frame.keysDown.empty() && s.frame.keysUp.empty() && s.frame.steer == 0.0f &&
             !s.tap && s.down.none() && s.up.none();
}

void Input::Reset() {
    State() = InputState{};
    quiet_ = true;
}

std::string_view Input::KeyName(Key key) { return Valid(key) ? kKeyNames[Index(key)] : "Unknown"; }

std::optional<Key> Input::ParseKey(std::string_view name) {
    if (name == "Back") return Key::Back;
    for (std::size_t i = 0; i < kKeyCount; ++i) {
        if (kKeyNames[i] == name) return static_cast<Key>(i);
    }
    return std::nullopt;
}

}  // namespace engine
