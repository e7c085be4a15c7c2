/*
 * Builds tweens that drive interface and scene objects, each by handing TweenManager::To a getter,
 * a setter, an end value and a duration. The simple ones read and write the live property itself.
 * Rotation, shake, text reveal and the free float have no single property to interpolate, so they
 * run a value of their own, kept in shared pointers that the callbacks hold together, and work out
 * the result from it at each update. Callbacks reach their object through a handle and test it
 * first, so a tween whose object is gone does nothing. The returned handle lets the caller
 * configure the tween further.
 */
#include "platform/ui/UiTween.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "platform/render/Font.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <memory>

namespace engine {
namespace {

// The callbacks capture this handle by value instead of the reference they were given, because a
// tween can outlast its object and a captured reference would then dangle.
template <class T>
Handle<T> H(T& t) { return Handle<T>(&t); }

}  // namespace

TweenHandle UiTween::AnchorPos(RectTransform& rect, glm::vec2 to, float duration) {
    const Handle<RectTransform> h = H(rect);
    // The zero is only a fallback for a rect that is gone; the setter makes the same test, so
    // nothing is written from it.
    return TweenManager::To([h] { return h ? h->anchoredPosition() : glm::vec2(0.0f); },
                            [h](glm::vec2 v) { if (h) h->SetAnchoredPosition(v); }, to, duration)
        .SetTarget(&rect.gameObject());
}

TweenHandle UiTween::Scale(GameObject& object, glm::vec3 to, float duration) {
    const Handle<GameObject> h = H(object);
    // The fallback here is one, the neutral scale, where the position tweens fall back to zero.
    return TweenManager::To([h] { return h ? h->transform().localScale() : glm::vec3(1.0f); },
                            [h](glm::vec3 v) { if (h) h->transform().SetLocalScale(v); }, to, duration)
        .SetTarget(&object)
        .SetDrawnOnly();
}

TweenHandle UiTween::LocalMoveZ(GameObject& object, float to, float duration) {
    const Handle<GameObject> h = H(object);
    return TweenManager::To([h] { return h ? h->transform().localPosition().z : 0.0f; },
                            [h](float z) {
                                if (!h) return;
                                // The position is read afresh at each update and only z is
                                // replaced, so x and y changed meanwhile are kept. A LocalMoveY on
                                // the same object can therefore run alongside this.
                                glm::vec3 p = h->transform().localPosition();
                                p.z = z;
                                h->transform().SetLocalPosition(p);
                            },
                            to, duration)
        .SetTarget(&object);
}

TweenHandle UiTween::LocalMoveY(GameObject& object, float to, float duration) {
    const Handle<GameObject> h = H(object);
    return TweenManager::To([h] { return h ? h->transform().localPosition().y : 0.0f; },
                            [h](float y) {
                                if (!h) return;
                                // Only y is replaced in the current local position, which leaves x
                                // and z to other tweens or code.
                                glm::vec3 p = h->transform().localPosition();
                                p.y = y;
                                h->transform().SetLocalPosition(p);
                            },
                            to, duration)
        .SetTarget(&object);
}

TweenHandle UiTween::MoveY(GameObject& object, float to, float duration) {
    const Handle<GameObject> h = H(object);
    return TweenManager::To([h] { return h ? h->transform().position().y : 0.0f; },
                            [h](float y) {
                                if (!h) return;
                                // Works in world space, unlike LocalMoveY: the end value is a
                                // world height, and the current world x and z are written back as
                                // they were read.
                                glm::vec3 p = h->transform().position();
                                p.y = y;
                                h->transform().SetPosition(p);
                            },
                            to, duration)
        .SetTarget(&object);
}

TweenHandle UiTween::Rotate(GameObject& object, glm::vec3 euler, float duration) {
    const Handle<GameObject> h = H(object);
    // The start rotation is shared so that OnStart can replace it and the setter sees the new one.
    auto from = std::make_shared<glm::quat>(object.transform().rotation());
    const glm::quat target = Transform::EulerToQuat(euler);
    // The tween runs this fraction from 0 to 1 and the rotation is derived from it. The setter
    // must store it, since the getter reports it as the current value.
    auto progress = std::make_shared<float>(0.0f);
    return TweenManager::To([progress] { return *progress; },
                            [h, from, target, progress](float t) {
                                *progress = t;
                                // slerp takes the short arc.
                                if (h) h->transform().SetRotation(glm::slerp(*from, target, t));
                            },
                            1.0f, duration)
        .OnStart([h, from] {
            // Takes the start rotation again, so a turn made between creating the tween and this
            // callback is not undone by the first update.
            if (h) *from = h->transform().rotation();
        })
        .SetTarget(&object);
}

TweenHandle UiTween::LocalRotateBy(GameObject& object, glm::vec3 degrees, float duration) {
    const Handle<GameObject> h = H(object);
    // The angles turned so far are tweened as plain degrees, not as a quaternion. A turn of 360
    // about one axis thus passes through 90, 180 and 270, while a slerp between the two equal end
    // rotations would not move at all.
    auto turned = std::make_shared<glm::vec3>(0.0f);
    auto base = std::make_shared<glm::quat>(object.transform().localRotation());
    return TweenManager::To([turned] { return *turned; },
                            [h, turned, base](glm::vec3 v) {
                                *turned = v;
                                // The turn is multiplied on the right of the base, so it is about
                                // the object's own axes as they stood at the start. Working from
                                // the base each time also keeps rounding errors from piling up.
                                if (h) h->transform().SetLocalRotation(*base * Transform::EulerToQuat(v));
                            },
                            degrees, duration)
        .OnStart([h, base] {
            if (h) *base = h->transform().localRotation();
        })
        .SetTarget(&object);
}

TweenHandle UiTween::ShakePosition(GameObject& object, float duration, float strength, int vibrato, float randomness,
                                   bool fadeOut) {
    const Handle<GameObject> h = H(object);
    auto origin = std::make_shared<glm::vec3>(object.transform().localPosition());
    auto progress = std::make_shared<float>(0.0f);
    auto angle = std::make_shared<float>(Random::Range(0.0f, 360.0f));
    auto step = std::make_shared<int>(-1);
    auto offset = std::make_shared<glm::vec3>(0.0f);
    // At least one shake, because the count is a divisor in the fade below.
    const int shakes = std::max(1, vibrato);
    return TweenManager::To([progress] { return *progress; },
                            [=](float t) {
                                *progress = t;
                                if (!h) return;
                                // Index of the current shake: with 10 shakes, t = 0.35 gives 3.
                                const int now = std::min(shakes, static_cast<int>(t * static_cast<float>(shakes)));
                                // Lands exactly on the origin, even without fading, when the last
                                // offset still has full strength.
                                if (t >= 1.0f) {
                                    h->transform().SetLocalPosition(*origin);
                                    return;
                                }
                                // A new offset is picked only when the index changes and is held
                                // in between. The step starts at -1, so the first update picks one
                                // too.
                                if (now != *step) {
                                    *step = now;
                                    // Each shake turns away from the last by up to the randomness.
                                    *angle += 180.0f + Random::Range(-randomness, randomness);
                                    // With 10 shakes, the first has full strength, index 3 has 0.7
                                    // and the last, index 9, has 0.1.
                                    const float fade = fadeOut ? 1.0f - static_cast<float>(now) / shakes : 1.0f;
                                    const float r = glm::radians(*angle);
                                    *offset = glm::vec3(std::cos(r), std::sin(r), 0.0f) * strength * fade;
                                }
                                h->transform().SetLocalPosition(*origin + *offset);
                            },
                            1.0f, duration)
        .SetEase(Ease::Linear)
        .OnStart([h, origin] {
            // The origin is both the centre of the shake and the place returned to, so it is read
            // again here in case the object has moved since creation.
            if (h) *origin = h->transform().localPosition();
        })
        .SetTarget(&object);
}

TweenHandle UiTween::Fade(CanvasGroup& group, float to, float duration) {
    const Handle<CanvasGroup> h = H(group);
    return TweenManager::To([h] { return h ? h->alpha : 0.0f; }, [h](float a) { if (h) h->alpha = a; }, to, duration)
        .SetTarget(&group);
}

TweenHandle UiTween::Fade(Graphic& graphic, float to, float duration) {
    const Handle<Graphic> h = H(graphic);
    // Only the alpha is written, so the red, green and blue of the graphic stay free for other
    // code.
    return TweenManager::To([h] { return h ? h->color.a : 0.0f; }, [h](float a) { if (h) h->color.a = a; }, to, duration)
        .SetTarget(&graphic);
}

TweenHandle UiTween::Color(Graphic& graphic, glm::vec4 to, float duration) {
    const Handle<Graphic> h = H(graphic);
    // Writes all four channels, alpha included, so it competes with a Fade running on the same
    // graphic.
    return TweenManager::To([h] { return h ? h->color : glm::vec4(0.0f); }, [h](glm::vec4 c) { if (h) h->color = c; },
                            to, duration)
        .SetTarget(&graphic);
}

TweenHandle UiTween::FillAmount(Image& image, float to, float duration) {
    const Handle<Image> h = H(image);
    return TweenManager::To([h] { return h ? h->fillAmount : 0.0f; }, [h](float v) { if (h) h->fillAmount = v; }, to,
                            duration)
        .SetTarget(&image)
        .SetDrawnOnly();
}

TweenHandle UiTween::Value(Slider& slider, float to, float duration) {
    const Handle<Slider> h = H(slider);
    // Goes through SetValue, not a plain field as the fades do, so whatever the slider does on a
    // change of value happens at each update.
    return TweenManager::To([h] { return h ? h->value() : 0.0f; }, [h](float v) { if (h) h->SetValue(v); }, to, duration)
        .SetTarget(&slider);
}

TweenHandle UiTween::TextReveal(Text& text, std::string to, float duration, ScrambleMode scramble) {
    const Handle<Text> h = H(text);
    // Decoded to code points so that the count and the cut below never split a multi-byte
    // character.
    const auto target = std::make_shared<std::u32string>(DecodeUtf8(to));
    auto progress = std::make_shared<float>(0.0f);
    return TweenManager::To([progress] { return *progress; },
                            [h, target, progress, scramble](float t) {
                                *progress = t;
                                if (!h) return;
                                // With 10 characters, t = 0.35 gives 3 shown. At t = 1 it is the
                                // full length, and an empty target gives 0 throughout.
                                const std::size_t shown = static_cast<std::size_t>(std::floor(t * target->size()));
                                std::u32string out = target->substr(0, shown);
                                if (scramble != ScrambleMode::None && t < 1.0f) {
                                    static constexpr std::u32string_view upper = U"ABCDEFGHIJKLMNOPQRSTUVWXYZ";
                                    static constexpr std::u32string_view lower = U"abcdefghijklmnopqrstuvwxyz";
                                    static constexpr std::u32string_view digits = U"0123456789";
                                    static constexpr std::u32string_view all =
                                        U"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
                                    const std::u32string_view set = scramble == ScrambleMode::Uppercase ? upper
                                                                    : scramble == ScrambleMode::Lowercase ? lower
                                                                    : scramble == ScrambleMode::Numerals ? digits
                                                                                                          : all;
                                    // Fills up to the target's length, so the count of characters
                                    // stays constant while scrambling; spaces not yet reached are
                                    // scrambled too. Without scrambling the text grows instead.
                                    // The filler is drawn anew at each update.
                                    for (std::size_t i = shown; i < target->size(); ++i)
                                        out.push_back(set[static_cast<std::size_t>(Random::Range(0, static_cast<int>(set.size())))]);
                                }
                                h->text = EncodeUtf8(out);
                            },
                            1.0f, duration)
        .SetEase(Ease::Linear)
        .SetTarget(&text);
}

TweenHandle UiTween::Virtual(float from, float to, float duration, std::function<void(float)> onUpdate) {
    // Holds the current value, as no object does. No target is set here, so killing by target
    // reaches this tween only if the caller sets one on the handle.
    auto value = std::make_shared<float>(from);
    return TweenManager::To(
        [value] { return *value; },
        [value, onUpdate = std::move(onUpdate)](float v) {
            *value = v;
            // The callback may be empty; the value is stored before it runs either way.
            if (onUpdate) onUpdate(v);
        },
        to, duration);
}

}  // namespace engine
