/*
 * Raw events only edit one map entry per finger id; nothing is reported until Step. Step compares
 * each entry's position with the one last reported, picks a single phase, and drops the entry once
 * its Ended has gone out.
 */
#include "platform/headless/TouchTracker.h"

namespace engine {

void TouchTracker::Begin(int fingerId, glm::vec2 position) {
    // Reusing an id overwrites its entry, so a lift not yet stepped is replaced by a fresh Began.
    Finger& finger = fingers[fingerId];
    finger = Finger{};
    finger.position = position;
    finger.reported = position;
}

void TouchTracker::Move(int fingerId, glm::vec2 position) {
    const auto it = fingers.find(fingerId);
    if (it == fingers.end() || it->second.ended) return;
    it->second.position = position;
}

void TouchTracker::End(int fingerId, glm::vec2 position) {
    const auto it = fingers.find(fingerId);
    if (it == fingers.end() || it->second.ended) return;
    it->second.position = position;
    it->second.ended = true;
}

void TouchTracker::EndAll() {
    // Positions stay as they were, and the entries remain until Step has reported their Ended.
    for (auto& [id, finger] : fingers) finger.ended = true;
}

bool TouchTracker::IsDown(int fingerId) const {
    const auto it = fingers.find(fingerId);
    return it != fingers.end() && !it->second.ended;
}

std::vector<Touch> TouchTracker::Step() {
    std::vector<Touch> touches;
    if (fingers.empty()) return touches;
    touches.reserve(fingers.size());
    for (auto it = fingers.begin(); it != fingers.end();) {
        Finger& finger = it->second;
        Touch touch{it->first, finger.position, finger.position - finger.reported, TouchPhase::Stationary};
        if (finger.beganPending) {
            // Movement within the frame it went down belongs to Began, not to a delta.
            touch.phase = TouchPhase::Began;
            touch.deltaPosition = glm::vec2(0.0f);
            finger.beganPending = false;
        } else if (finger.ended) {
            touch.phase = TouchPhase::Ended;
        } else if (finger.position != finger.reported) {
            touch.phase = TouchPhase::Moved;
        }
        // A finger that lands at (10, 10) and slides to (14, 10) before the first Step reports
        // Began at (14, 10); the next delta then counts from there.
        finger.reported = finger.position;
        touches.push_back(touch);
        const bool gone = touch.phase == TouchPhase::Ended;
        it = gone ? fingers.erase(it) : std::next(it);
    }
    return touches;
}

}  // namespace engine
