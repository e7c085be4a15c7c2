#include "platform/input/Input.h"

#include "platform/engine/Log.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <utility>

namespace engine {
namespace {

// In enum order, so a key's name is found by its value.
constexpr std::array<std::string_view, static_cast<std::size_t>(Key::Count)> kKeyNames = {
    "Escape", "Space", "Enter", "Backspace", "Tab", "Left", "Right", "Up", "Down",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
    "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "LeftShift", "LeftControl",
};

}  // namespace

Touch Input::GetTouch(int index) {
    const std::vector<Touch>& touches = state_.frame.touches;
    if (index < 0 || index >= static_cast<int>(touches.size())) {
        Log::WarningF("Input", "GetTouch({}) out of range: {} touches", index, touches.size());
        return {};
    }
    return touches[static_cast<std::size_t>(index)];
}

void Input::UseKey(Key key) {
    if (Valid(key)) state_.down.reset(Index(key));
}

float Input::SteerSum() {
    const State& s = state_;
    const auto held = [&](Key a, Key b) { return s.held.test(Index(a)) || s.held.test(Index(b)); };
    const float keys = (held(Key::Right, Key::D) ? 1.0f : 0.0f) - (held(Key::Left, Key::A) ? 1.0f : 0.0f);
    return std::clamp(keys + s.frame.steer, -1.0f, 1.0f);
}

void Input::QueueTap(glm::vec2 position) {
    State& s = state_;
    if (s.tap) return;
    s.tap = position;
    s.tapPressed = false;
    quiet_ = false;
}

// A queued tap goes down this frame and up the next, after the real fingers.
// Apart from the frame's taking, which most frames do without a tap.
[[gnu::noinline]] void Input::AddTap() {
    State& s = state_;
    s.frame.touches.push_back(Touch{Input::keyFinger, *s.tap, glm::vec2(0.0f),
                                    s.tapPressed ? TouchPhase::Ended : TouchPhase::Began});
    if (s.tapPressed) s.tap.reset();
    s.tapPressed = true;
}

void Input::SetFrame(InputFrame frame) { TakeFrame(frame); }

void Input::TakeBusyFrame(InputFrame& frame) {
    State& s = state_;
    // Two empty lists are left where they are: most frames bring no finger
    // and no key.
    const auto trade = [](auto& mine, auto& theirs) {
        if (!mine.empty() || !theirs.empty()) mine.swap(theirs);
    };
    trade(s.frame.touches, frame.touches);
    trade(s.frame.keysDown, frame.keysDown);
    trade(s.frame.keysUp, frame.keysUp);
    std::swap(s.frame.steer, frame.steer);
    if (s.tap) AddTap();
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
    state_ = State{};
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
