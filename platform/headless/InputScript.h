#pragma once
// Scripted input for headless runs: touch and key events keyed by frame number
// (frames count from 0, the first frame the backend polls). Built in code or
// parsed from a small line format:
//   <frame> touch <Began|Moved|Stationary|Ended> <finger> <x> <y>
//   <frame> key <down|up> <name>
// Blank lines and text after '#' are ignored; positions are pixels, origin
// bottom-left. A Stationary line only asserts that the finger is held.
#include "platform/input/Input.h"

#include <glm/vec2.hpp>

#include <cstddef>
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

using ScriptAction = std::variant<ScriptTouch, ScriptKey>;

class InputScript {
public:
    static constexpr std::size_t maxTextBytes = 4 * 1024 * 1024;
    static constexpr std::size_t maxLineBytes = 256;
    static constexpr long maxFrame = 100'000'000;
    static constexpr int maxFingers = 16;

    // Fails on the first bad line; the error names the line and what is wrong.
    static std::optional<InputScript> Parse(std::string_view text, std::string* error = nullptr);
    // Parse of a file, refused past maxTextBytes. Errors are also logged.
    static std::optional<InputScript> Load(const std::string& path, std::string* error = nullptr);

    InputScript& AddTouch(long frame, TouchPhase phase, int fingerId, glm::vec2 position);
    InputScript& AddKey(long frame, Key key, bool down);
    // Down at `from` on `frame`, moved in even steps on the following frames,
    // lifted at `to` on frame + frames.
    InputScript& Drag(long frame, int fingerId, glm::vec2 from, glm::vec2 to, long frames);

    // Events of one frame in the order they were added.
    std::vector<ScriptAction> EventsAt(long frame) const;
    std::size_t size() const { return events.size(); }
    bool empty() const { return events.empty(); }
    // The last frame holding an event, -1 when empty.
    long lastFrame() const;

private:
    std::multimap<long, ScriptAction> events;
};

}  // namespace engine
