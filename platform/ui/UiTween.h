#pragma once
// Tween shortcuts for interface objects over the tween core. Transform and
// rectangle tweens take the scene object as their target, group fades the
// group, graphic tweens the graphic, so kill and complete by target reach
// exactly those.
#include "platform/tween/TweenHandle.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <functional>
#include <string>

namespace engine {

class CanvasGroup;
class GameObject;
class Graphic;
class Image;
class RectTransform;
class Slider;
class Text;

enum class ScrambleMode { None, Uppercase, Lowercase, Numerals, All };

struct UiTween {
    static TweenHandle AnchorPos(RectTransform& rect, glm::vec2 to, float duration);
    static TweenHandle Scale(GameObject& object, glm::vec3 to, float duration);
    static TweenHandle Scale(GameObject& object, float to, float duration) { return Scale(object, glm::vec3(to), duration); }
    static TweenHandle LocalMoveZ(GameObject& object, float to, float duration);
    static TweenHandle LocalMoveY(GameObject& object, float to, float duration);
    static TweenHandle MoveY(GameObject& object, float to, float duration);
    // World rotation to Euler angles, the shortest way round.
    static TweenHandle Rotate(GameObject& object, glm::vec3 euler, float duration);
    // Local rotation by an amount, the full way (loops add up with Incremental).
    static TweenHandle LocalRotateBy(GameObject& object, glm::vec3 degrees, float duration);
    // Shakes the local position around where it stands and puts it back.
    static TweenHandle ShakePosition(GameObject& object, float duration, float strength, int vibrato = 10,
                                     float randomness = 90.0f, bool fadeOut = true);
    static TweenHandle Fade(CanvasGroup& group, float to, float duration);
    static TweenHandle Fade(Graphic& graphic, float to, float duration);
    static TweenHandle Color(Graphic& graphic, glm::vec4 to, float duration);
    static TweenHandle FillAmount(Image& image, float to, float duration);
    static TweenHandle Value(Slider& slider, float to, float duration);
    // Reveals `to` over the time; characters not yet shown scramble.
    static TweenHandle TextReveal(Text& text, std::string to, float duration, ScrambleMode scramble = ScrambleMode::None);
    // A float that only exists for onUpdate.
    static TweenHandle Virtual(float from, float to, float duration, std::function<void(float)> onUpdate);
};

}  // namespace engine
