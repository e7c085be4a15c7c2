#pragma once
// The layout rectangle of an interface object: anchors in the parent's
// rectangle, a pivot, an anchored position (z is the transform's local z)
// and a size delta. It writes the object's local position, so the world
// matrix of the transform maps the rectangle to screen pixels.
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SameBits.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <memory>

namespace engine {

class GameObject;
class Transform;

struct UiRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    glm::vec2 min() const { return {x, y}; }
    glm::vec2 max() const { return {x + width, y + height}; }
    glm::vec2 size() const { return {width, height}; }
    glm::vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool Contains(glm::vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
};

enum class Axis { Horizontal = 0, Vertical = 1 };

class RectTransform : public Component {
public:
    std::unique_ptr<Component> Clone() const override { return std::make_unique<RectTransform>(*this); }

    glm::vec2 anchorMin() const { return anchorMin_; }
    glm::vec2 anchorMax() const { return anchorMax_; }
    glm::vec2 pivot() const { return pivot_; }
    glm::vec2 sizeDelta() const { return sizeDelta_; }
    // The root canvas sets its own size.
    bool sizeOverride() const { return sizeOverride_; }
    glm::vec2 overrideSize() const { return overrideSize_; }
    // These only store: the next layout pass places the rectangle.
    void SetAnchorMin(glm::vec2 anchor) { StoreSize(anchorMin_, anchor); }
    void SetAnchorMax(glm::vec2 anchor) { StoreSize(anchorMax_, anchor); }
    void SetPivot(glm::vec2 pivot) { Store(pivot_, pivot); }
    void SetSizeDelta(glm::vec2 size) { StoreSize(sizeDelta_, size); }
    void SetSizeOverride(bool on) {
        if (on != sizeOverride_) EditedSize();
        sizeOverride_ = on;
    }
    void SetOverrideSize(glm::vec2 size) { StoreSize(overrideSize_, size); }
    // Counts the changes to the fields above and the anchored position, so
    // that a settled layout tells an untouched rectangle by one number.
    std::uint32_t edits() const { return edits_; }
    // The same over every rectangle: while it stands, no rectangle's own
    // fields changed, so sizes worked out from them still hold.
    static std::uint64_t allEdits() { return allEdits_; }

    glm::vec2 anchoredPosition() const { return anchored_; }
    void SetAnchoredPosition(glm::vec2 position);
    // The same with the parent's rectangle already worked out (see ApplyWithin).
    void SetAnchoredPositionWithin(glm::vec2 position, const std::optional<UiRect>& parent);
    // z is the transform's local z.
    glm::vec3 anchoredPosition3D() const;
    void SetAnchoredPosition3D(glm::vec3 position);
    // Keeps the anchors and sets the size along one axis.
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Anchors and pivot at one point (0..1 of the parent), keeping the size.
    void SetAnchors(glm::vec2 min, glm::vec2 max);
    // Stretches over the whole parent.
    void Stretch();

    // In local coordinates (relative to the pivot). This and the other
    // readers below run a pass left pending first (see UiSystem::EnsureLayout).
    UiRect rect() const;
    glm::vec2 size() const { return rect().size(); }
    RectTransform* parentRect() const;

    // Writes the local position from the anchors and anchored position.
    void Apply();
    // Apply and rect() with the parent's rectangle already worked out (none
    // without a parent rectangle): a layout pass hands it down the tree.
    // True when the local position moved.
    bool ApplyWithin(const std::optional<UiRect>& parent);
    UiRect RectWithin(const std::optional<UiRect>& parent) const;
    // The parent's rectangle, or none without a parent rectangle.
    std::optional<UiRect> parentRectangle() const;
    // Corners in world (screen) space: bottom left, top left, top right, bottom right.
    std::array<glm::vec3, 4> GetWorldCorners() const;
    // The screen point in this rectangle's local plane; false when the
    // rectangle is turned edge-on.
    bool ScreenPointToLocal(glm::vec2 screenPoint, glm::vec2& local) const;
    bool ContainsScreenPoint(glm::vec2 screenPoint) const;

    // The rectangle of an object (null when it has none).
    static RectTransform* Of(const GameObject* object);
    // Makes an interface object under parent with a layout rectangle.
    static RectTransform* Create(const char* name, RectTransform* parent);

protected:
    // Notes the transform it is on: its edits tell whether sizes below it move.
    void TakingPartChanged() override;

private:
    // rect() as the fields stand now, for placing this one rectangle: a
    // pending pass places it again anyway.
    UiRect RectNow() const;
    // Its size with the sizes up the tree, kept while nothing it is worked
    // out from changed: a screen is built a child at a time, and each child
    // placed asks for the same parent's size.
    static glm::vec2 SizeInParents(const RectTransform& rt);

    // Bit for bit: a zero turning negative is a change too.
    void Store(glm::vec2& field, glm::vec2 value) {
        if (!SameBits(field, value)) Edited();
        field = value;
    }
    // The same for a field its size is worked out from.
    void StoreSize(glm::vec2& field, glm::vec2 value) {
        if (!SameBits(field, value)) EditedSize();
        field = value;
    }
    void Edited() {
        ++edits_;
        ++allEdits_;
    }
    void EditedSize() {
        Edited();
        if (held_ != nullptr) EditedHeld();
    }
    // A size edit of a rectangle with children moves the sizes kept below it.
    void EditedHeld() const;
    static inline std::uint64_t allEdits_ = 0;
    // Moves on whenever a kept size may have gone stale: a size edit of a
    // rectangle with children, or one joining or leaving an object that has
    // children. Parentings other than a new leaf's are read beside it.
    static inline std::uint64_t sizesStamp_ = 1;

    glm::vec2 anchorMin_{0.5f};
    glm::vec2 anchorMax_{0.5f};
    glm::vec2 pivot_{0.5f};
    glm::vec2 sizeDelta_{100.0f};
    glm::vec2 anchored_{0.0f};
    glm::vec2 overrideSize_{0.0f};
    bool sizeOverride_ = false;
    std::uint32_t edits_ = 0;
    // The parent's rectangle as last found; layout asks for it very often.
    mutable const Transform* parentSeen_ = nullptr;
    mutable Handle<RectTransform> parentRect_;

    // The least and preferred widths layout found in the pass numbered
    // alongside (see Layout.cpp); 0 is no pass.
    friend struct LayoutUtility;
    // The size up the tree as last worked out, with sizesStamp_, the
    // parentings and its own edits then; a copy starts without.
    mutable glm::vec2 keptSize_{0.0f};
    mutable NotCloned<std::uint64_t> keptAt_ = 0;
    mutable NotCloned<std::uint64_t> keptMoves_ = 0;
    mutable NotCloned<std::uint32_t> keptEdits_ = 0;
    NotCloned<const Transform*> held_ = nullptr;

    mutable std::uint64_t minWidthPass_ = 0;
    mutable std::uint64_t preferredWidthPass_ = 0;
    mutable float minWidth_ = 0.0f;
    mutable float preferredWidth_ = 0.0f;
};

}  // namespace engine
