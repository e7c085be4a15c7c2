#pragma once
// Turns raw finger down/move/up events into per-frame touches: a held finger
// reads Stationary on frames without movement, and a finger that goes down and
// up within one frame still shows Began on that frame and Ended on the next, so
// the game never misses a tap. Shared by the headless and desktop backends.
#include "platform/input/Input.h"

#include <glm/vec2.hpp>

#include <map>
#include <vector>

namespace engine {

class TouchTracker {
public:
    // A Begin on a finger that is already down restarts it.
    void Begin(int fingerId, glm::vec2 position);
    // Ignored for fingers that are not down.
    void Move(int fingerId, glm::vec2 position);
    void End(int fingerId, glm::vec2 position);
    // Lifts every finger (focus lost, window closed).
    void EndAll();

    // The touches of the frame that ends now, ordered by finger id.
    std::vector<Touch> Step();

    bool IsDown(int fingerId) const;
    // Neither down nor lifted in a frame not yet stepped: a Begin now loses nothing.
    bool IsFree(int fingerId) const { return !fingers.contains(fingerId); }
    int count() const { return static_cast<int>(fingers.size()); }
    void Clear() { fingers.clear(); }

private:
    struct Finger {
        glm::vec2 position{0.0f};
        glm::vec2 reported{0.0f};
        bool beganPending = true;
        bool ended = false;
    };

    std::map<int, Finger> fingers;
};

}  // namespace engine
