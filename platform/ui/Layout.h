#pragma once
// Layout of interface children: rows and columns with padding, spacing and
// alignment, sizes that follow their content, and per-element overrides.
// The canvas runs the layout every frame before drawing;
// LayoutRebuilder::ForceRebuildLayoutImmediate runs it at once.
#include "platform/engine/Component.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <memory>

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
    void SetLayoutHorizontal() { SetLayout(Axis::Horizontal); }
    void SetLayoutVertical() { SetLayout(Axis::Vertical); }
    // Size the group asks for: padding plus its children.
    float Preferred(Axis axis) const;
    float Min(Axis axis) const;

protected:
    explicit LayoutGroup(bool vertical) : vertical_(vertical) {}

private:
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
};

}  // namespace engine
