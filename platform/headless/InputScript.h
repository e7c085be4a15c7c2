#pragma once
// Scripted input: a sequence of lines that a ScriptPlayer runs one after
// another, frame by frame, in a headless run or a window. Each line is
//
//   [<when>] touch <Began|Moved|Stationary|Ended> <finger> <x> <y>
//   [<when>] key <down|up> <name>
//   [<when>] wait <Name>
//   [<when>] tap <Name>
//   [<when>] swipe <Name> <left|right|up|down>
//   [<when>] app <background|return|quit>
//
// where <when> is a frame number (frames count from 0, the first frame the
// backend polls) or +N, N frames after the line before it ran; without it a
// line runs in the frame the line before it ran (+0). A line never runs
// before the one above it: a numbered frame that has passed by then (after a
// wait) runs at once. Lines with numbered frames that follow one another may
// come in any order; they run by frame.
//
// <when> may be a time instead, in seconds of game time since the first
// frame (1.5s) or after the line before (+0.25s). A timed line runs in the
// first frame at or after its time, and the line after it counts from that
// time rather than from the frame it fell in, so that a finger path given in
// seconds is the same path at any frame rate. A line that had to wait for
// more than its time (a wait, a tap's lift, a finger lifted in that frame)
// counts from when it ran.
//
// `wait Name` holds the script until an active, interactable interface
// element with that object name is shown and has stopped moving; a run that
// ends while a script waits has failed, and says for what. `tap Name` puts a
// finger down and up at the centre of that element, through the same hit
// test and click as a real touch; the line after it runs once the lift has
// reached the game, two frames on, and counts its +N from there. An element
// that is not shown stops the script with an error. `swipe Name left` is a
// finger put down at the element's centre and drawn, over eight frames,
// four fifths of its width (or height) that way, then lifted; the next line
// waits for the lift as after a tap. `--dump-ui` prints the
// names a script can use. `app background` and `app return` send the game
// to the background and bring it back, as a phone does when the player
// switches away; `app quit` closes it, as the system does. Each acts in the
// frame its line runs.
//
// Positions are pixels of a 1080 x 1920 portrait screen, origin bottom-left
// (a window scales them to its size). A Stationary line only asserts that
// the finger is held. Keys are named as in "Escape", "Space", "A", "0",
// "F1". Blank lines and text after '#' are ignored; names are case-sensitive,
// words are not.
//
// Code may also add touches and keys to a frame table (AddTouch, AddKey,
// Drag): those run at their frame whatever the sequence is doing.
#include "platform/input/Input.h"

#include <glm/vec2.hpp>

#include <cstddef>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

struct ScriptTouch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    glm::vec2 position{0.0f};
};

struct ScriptKey {
    Key key = Key::Escape;
    bool down = true;
};

// Holds until the named element is shown.
struct ScriptWait {
    std::string name;
};

// A finger down and up on the named element; a swipe when `swipe` is not
// zero: from its centre, that many of its widths and heights.
struct ScriptTap {
    std::string name;
    glm::vec2 swipe{0.0f};
};

// The app sent to the background, brought back or closed.
struct ScriptApp {
    enum class Command { Background, Return, Quit };
    Command command = Command::Background;
};

using ScriptAction = std::variant<ScriptTouch, ScriptKey, ScriptWait, ScriptTap, ScriptApp>;

// One line of the sequence.
struct ScriptStep {
    int line = 0;
    // A frame number, or a count of frames after the step before ran.
    long frame = 0;
    // Timed in seconds instead of frames: a time, or a span after the step before.
    bool timed = false;
    double seconds = 0.0;
    bool relative = false;
    ScriptAction action;
};

class InputScript {
public:
    static constexpr std::size_t maxTextBytes = 4 * 1024 * 1024;
    static constexpr std::size_t maxLineBytes = 256;
    static constexpr long maxFrame = 100'000'000;
    static constexpr double maxSeconds = 1'000'000.0;
    static constexpr int maxFingers = 16;
    // The screen the positions are given on.
    static constexpr float screenWidth = 1080.0f;
    static constexpr float screenHeight = 1920.0f;

    // Fails on the first bad line; the error names the line and what is wrong.
    static std::optional<InputScript> Parse(std::string_view text, std::string* error = nullptr);
    // Parse of a file, refused past maxTextBytes. Errors are also logged.
    static std::optional<InputScript> Load(const std::string& path, std::string* error = nullptr);

    InputScript& AddTouch(long frame, TouchPhase phase, int fingerId, glm::vec2 position);
    InputScript& AddKey(long frame, Key key, bool down);
    // Down at `from` on `frame`, moved in even steps on the following frames,
    // lifted at `to` on frame + frames.
    InputScript& Drag(long frame, int fingerId, glm::vec2 from, glm::vec2 to, long frames);

    // The frame table's events of one frame in the order they were added.
    std::vector<ScriptAction> EventsAt(long frame) const;
    // The sequence, in the order it runs.
    const std::vector<ScriptStep>& steps() const { return sequence; }
    std::size_t size() const { return events.size() + sequence.size(); }
    bool empty() const { return events.empty() && sequence.empty(); }
    // The last frame of the frame table holding an event, -1 when it is empty;
    // inline, as the player asks every frame.
    long lastFrame() const { return events.empty() ? -1 : latest; }

private:
    std::multimap<long, ScriptAction> events;
    // The highest frame in events, kept as they are added (none is taken
    // out): asking the map walks to its end.
    long latest = std::numeric_limits<long>::min();
    std::vector<ScriptStep> sequence;
};

}  // namespace engine
