#pragma once
// An on/off control: a click flips it, the check graphic shows while on.
#include "platform/ui/Selectable.h"

#include <memory>
#include <optional>
#include <vector>

namespace engine {

class Toggle : public Selectable {
public:
    Handle<Graphic> graphic;
    Event<bool> onValueChanged;
    // Copies carry the settings and state, not the listeners.
    std::unique_ptr<Component> Clone() const override;

    bool isOn() const { return isOn_; }
    // Announces only a change.
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    void OnPointerClick(const PointerEventData& data) override;

protected:
    void OnFrame() override;

private:
    std::vector<int> ChildPath(const Graphic& check) const;
    bool isOn_ = false;
    std::optional<std::vector<int>> checkPath_;
};

class Slider : public Selectable {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
    Direction direction = Direction::LeftToRight;
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    // The fill stretches from the start to the value; the handle sits at it.
    Handle<RectTransform> fillRect;
    Handle<RectTransform> handleRect;
    Event<float> onValueChanged;

    float value() const { return value_; }
    // Clamped (and rounded with wholeNumbers); announces only a change.
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    float normalizedValue() const;
    void SetNormalizedValue(float t);

    bool TakesDrag() const override { return true; }
    void OnPointerDown(const PointerEventData& data) override;
    void OnDrag(const PointerEventData& data) override;

protected:
    void OnFrame() override;

private:
    float Clamp(float v) const;
    void FromPointer(glm::vec2 screen);
    void UpdateVisuals();
    // What the visuals were last set from: while all of it reads the same,
    // setting them again would write what they already hold.
    struct Seen {
        bool valid = false;
        float value = 0.0f;
        float minValue = 0.0f;
        float maxValue = 0.0f;
        Direction direction = Direction::LeftToRight;
        const void* scene = nullptr;
        std::uint64_t registryVersion = 0;
        std::uint64_t rectEdits = 0;
        const RectTransform* fill = nullptr;
        const RectTransform* handle = nullptr;
        glm::vec2 fillAt{0.0f};
        glm::vec2 handleAt{0.0f};
        // The transforms above the fill, then above the handle, each run
        // ended by a null: their rectangles size the parts.
        std::vector<const Transform*> above;
        // Transform::parentings() when the runs above last read the same:
        // while no transform gets a new parent, they cannot change.
        std::uint64_t parentings = 0;
    };
    bool SameAsSeen();
    void See();
    float value_ = 0.0f;
    Seen seen_;
};

}  // namespace engine
