#pragma once
// Layout of interface children: rows and columns with padding, spacing and
// alignment, sizes that follow their content, and per-element overrides.
// The canvas runs the layout every frame before drawing;
// LayoutRebuilder::ForceRebuildLayoutImmediate runs it at once.
#include "platform/engine/Component.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace engine {

struct RectOffset {
    float left = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    float bottom = 0.0f;
};

class LayoutElement : public Component {
public:
    float minWidth = -1.0f;
    float minHeight = -1.0f;
    float preferredWidth = -1.0f;
    float preferredHeight = -1.0f;
    float flexibleWidth = -1.0f;
    float flexibleHeight = -1.0f;
    bool ignoreLayout = false;
    std::unique_ptr<Component> Clone() const override { return std::make_unique<LayoutElement>(*this); }
};

class LayoutGroup : public Component {
public:
    RectOffset padding;
    float spacing = 0.0f;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    bool childControlWidth = true;
    bool childControlHeight = true;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;

    // Positions and sizes the children along one axis.
    void SetLayout(Axis axis);
    // The same inside a layout pass, which hands down this group's
    // rectangle: the sizes up the tree are not worked out again for it and
    // for each child it places.
    void SetLayout(Axis axis, const UiRect& own);
    void SetLayoutHorizontal() { SetLayout(Axis::Horizontal); }
    void SetLayoutVertical() { SetLayout(Axis::Vertical); }
    // Size the group asks for: padding plus its children.
    float Preferred(Axis axis) const;
    float Min(Axis axis) const;
    // Lays out along Y (a column) rather than X (a row).
    bool vertical() const { return vertical_; }

protected:
    explicit LayoutGroup(bool vertical) : vertical_(vertical) {}

private:
    // With own null the rectangles are read as any caller reads them.
    void LayOut(RectTransform& self, Axis axis, const UiRect* own);

    bool vertical_;
};

class HorizontalLayoutGroup : public LayoutGroup {
public:
    HorizontalLayoutGroup() : LayoutGroup(false) {}
    std::unique_ptr<Component> Clone() const override { return std::make_unique<HorizontalLayoutGroup>(*this); }
};

class VerticalLayoutGroup : public LayoutGroup {
public:
    VerticalLayoutGroup() : LayoutGroup(true) {}
    std::unique_ptr<Component> Clone() const override { return std::make_unique<VerticalLayoutGroup>(*this); }
};

class ContentSizeFitter : public Component {
public:
    enum class FitMode { Unconstrained, MinSize, PreferredSize };
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;
    void SetLayout(Axis axis);
    std::unique_ptr<Component> Clone() const override { return std::make_unique<ContentSizeFitter>(*this); }
};

struct LayoutUtility {
    static float GetMinSize(const RectTransform& rect, Axis axis);
    static float GetPreferredSize(const RectTransform& rect, Axis axis);
    static float GetFlexibleSize(const RectTransform& rect, Axis axis);
    static bool Ignored(const RectTransform& rect);
};

struct LayoutRebuilder {
    // Fitters and groups of the rectangle and everything under it, at once.
    static void ForceRebuildLayoutImmediate(RectTransform& rect);
    // The same; true when it moved or resized anything.
    static bool Rebuild(RectTransform& rect);
};

// What a layout pass over a tree reads, taken after a pass: while the tree
// still reads the same, another pass would change nothing, so it can be
// skipped. Sizes that come from content (text, pictures, nested groups) are
// asked again where a group or a fitter uses them. A branch free of groups
// and fitters that changed is laid out again on its own.
class LayoutRecord {
public:
    enum class Check { Holds, Patched, Stale };

    void Take(const RectTransform& root);
    // Holds when nothing changed; Patched when only branches free of groups
    // and fitters changed and were laid out again (and recorded); Stale when
    // the whole tree needs a pass.
    Check Refresh(const RectTransform& root);
    void Clear() { taken_ = false; }
    bool taken() const { return taken_; }
    // Some rectangle of the tree has a group or a fitter: a pass that moved
    // something may not have settled yet.
    bool hasGroups() const { return hasGroups_; }

private:
    struct Node {
        RectTransform* rect = nullptr;
        const Transform* transform = nullptr;
        // The rectangle's count of edits when read.
        std::uint32_t edits = 0;
        glm::vec3 localPosition{0.0f};
        // Its rectangle as read, so that a branch laid out again alone gets
        // its parent's without working it out up the tree.
        UiRect area;
        // Neither it, what is above it nor what is below it has a group or a fitter.
        bool plain = true;
        const ContentSizeFitter* fitter = nullptr;
        const LayoutGroup* group = nullptr;
        // Its object as a handle reads it, and its count of component changes.
        std::uint32_t slot = 0;
        std::uint32_t generation = 0;
        std::uint32_t componentChanges = 0;
        std::uint32_t parent = 0;
        std::uint32_t firstChild = 0;
        std::uint32_t childCount = 0;
        // One past the last node of its branch.
        std::uint32_t end = 0;
    };
    struct Child {
        const Transform* transform = nullptr;
        bool active = false;
    };

    static void Read(const RectTransform& rect, Node& node, const std::optional<UiRect>& parent);
    static bool Same(const Node& node, const RectTransform& rect);
    bool SameChildren(const Node& node) const;
    // Records the branch at `rect` from nodes_[index] on; false when it no
    // longer has the shape recorded there.
    bool Rerecord(RectTransform& rect, std::size_t index, const std::optional<UiRect>& parent);
    // Whether the live branch at `rect` is still the one recorded from
    // nodes_[index] on: the same objects with the same components and
    // children. Only live objects are read.
    bool StillHolds(const RectTransform& rect, std::size_t index) const;
    // True when the branch has a group or a fitter.
    bool Walk(RectTransform& rect, bool groupAbove, std::uint32_t parent, const std::optional<UiRect>& parentArea);
    // Settings and content sizes the fitters and groups of the tree use, in walk order.
    static void Sizes(const Node& node, std::vector<float>& out);

    bool taken_ = false;
    bool hasGroups_ = false;
    const void* scene_ = nullptr;
    std::uint64_t registryVersion_ = 0;
    std::size_t registrySize_ = 0;
    std::vector<Node> nodes_;
    std::vector<Child> children_;
    std::vector<float> sizes_;
    std::vector<float> scratch_;
};

}  // namespace engine
