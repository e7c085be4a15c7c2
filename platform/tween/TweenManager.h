#pragma once
// Runs every tween and delayed call once per frame (FrameStage::Tweens).
// Main thread only. Tweens created during an update start with the next one;
// finished and killed tweens are removed at the end of the update.
#include "platform/tween/Ease.h"
#include "platform/tween/TweenHandle.h"
#include "platform/tween/TweenPath.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

class Object;
class Transform;

// The parts of a transform a tween can drive itself, through the transform's
// own setters.
enum class TransformPart { Position, LocalPosition, LocalScale };

class TweenManager {
public:
    // The start value is read from getter when the tween starts (after its delay).
    static TweenHandle To(std::function<float()> getter, std::function<void(float)> setter, float endValue,
                          float duration);
    static TweenHandle To(std::function<glm::vec2()> getter, std::function<void(glm::vec2)> setter,
                          glm::vec2 endValue, float duration);
    static TweenHandle To(std::function<glm::vec3()> getter, std::function<void(glm::vec3)> setter,
                          glm::vec3 endValue, float duration);
    static TweenHandle To(std::function<glm::vec4()> getter, std::function<void(glm::vec4)> setter,
                          glm::vec4 endValue, float duration);
    // Moves along a path that starts at the getter's value (read when the
    // tween starts) and passes through every waypoint. Ease and loops act on
    // the progress along the whole path; From runs it from the last waypoint.
    static TweenHandle Path(std::function<glm::vec3()> getter, std::function<void(glm::vec3)> setter,
                            std::vector<glm::vec3> waypoints, float duration,
                            PathType type = PathType::CatmullRom);
    static TweenHandle Path(std::function<glm::vec3()> getter, std::function<void(glm::vec3)> setter,
                            const TweenPath& path, float duration);
    // Drives a part of a transform, read when the tween starts and written
    // as its setter would, with no function between. The tween's target is
    // the transform's object, so it ends with the object. A delay given here
    // is as one set through the handle at once.
    static TweenHandle To(Transform& transform, TransformPart part, glm::vec3 endValue, float duration,
                          float delay = 0.0f);
    // Moves a transform's position along a path, as Path with its getter
    // and setter would.
    static TweenHandle Path(Transform& transform, std::span<const glm::vec3> waypoints, float duration,
                            PathType type = PathType::CatmullRom);
    static TweenHandle DelayedCall(float seconds, std::function<void()> action, bool unscaled = false);

    // Each answers how many tweens it ended. complete = true jumps them to
    // their end values and runs their completion callbacks first.
    static int Kill(int id, bool complete = false);
    static int Kill(const std::string& id, bool complete = false);
    static int Kill(const Object* target, bool complete = false);
    static int Complete(int id);
    static int Complete(const std::string& id);
    static int Complete(const Object* target);
    static int KillAll(bool complete = false);

    static bool IsTweening(int id);
    static bool IsTweening(const std::string& id);
    static bool IsTweening(const Object* target);
    // Live tweens that are not paused, delayed ones included.
    static int TotalPlaying();

    // Called once per frame with the frame's game and real deltas.
    static void Update(float scaledDelta, float unscaledDelta);

    // Hooks Update into the frame loop and Reset into StaticReset; again
    // after a reset dropped the loop's systems.
    static void Install();
    // Drops every tween without callbacks; for tests and scene changes.
    static void Reset();

    // Ease given to tweens created from now on.
    static void SetDefaultEase(Ease ease);
    static Ease defaultEase();

    // Whether tweens that only wait may rest out of the per-frame walk (on by
    // default). Resting changes nothing that shows; checks compare both ways.
    static void SetResting(bool allowed);

private:
    friend class TweenHandle;

    // While busy, removal of finished tweens waits, so that a tween running a
    // callback is never freed under it.
    class BusyScope {
    public:
        BusyScope();
        ~BusyScope();
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;
    };

    static TweenHandle Add(std::unique_ptr<Tween> tween);
    // Adds a tween that writes into transform, with the transform's object as its target.
    static TweenHandle Targeting(std::unique_ptr<Tween> tween, Transform& transform);
    static Tween* Find(std::uint32_t slot, std::uint32_t generation);
    template <class Match>
    static int EndMatching(const Match& match, bool complete);
    template <class Match>
    static bool AnyLive(const Match& match);
    static void EndTween(Tween& tween, bool complete);
    static bool StepSafely(Tween& tween, double delta);
    static void RemoveFinished();
    // RemoveFinished past its quick answer.
    static void SweepEnded();
    // Kills and questions by target skip the walk when no tween was given it.
    static void CountTarget(Tween& tween, const Object* target);
    static bool Targeted(const Object* target);
    // A tween that only waits rests out of the per-frame walk until it is
    // due; anything that reads its time or changes it brings it up to date.
    static void Sleep(Tween& tween, double rest);
    static bool Queue(Tween& tween, double rest);
    static void Wake(Tween& tween);
    static void CatchUp(Tween& tween);
    static void WakeDue();
    static void WakeOrphans();
    static void TrimLog();
};

}  // namespace engine
