#include "platform/ui/Layout.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/TypeTable.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <typeinfo>
#include <vector>

namespace engine {
namespace {

int Index(Axis axis) { return static_cast<int>(axis); }

// Moves and resizes made by layout passes so far: a pass that adds none
// changed nothing.
std::uint64_t& Moves() {
    static std::uint64_t moves = 0;
    return moves;
}

struct Placement {
    glm::vec2 anchorMin;
    glm::vec2 anchorMax;
    glm::vec2 sizeDelta;
    glm::vec2 anchored;
    glm::vec3 localPosition;

    explicit Placement(const RectTransform& rt)
        : anchorMin(rt.anchorMin()), anchorMax(rt.anchorMax()), sizeDelta(rt.sizeDelta()),
          anchored(rt.anchoredPosition()), localPosition(rt.transform().localPosition()) {}
    bool operator==(const Placement&) const = default;
};

// Counts a move when the rectangle reads differently from before.
void CountMove(const Placement& before, const RectTransform& rt) {
    if (!(Placement(rt) == before)) ++Moves();
}

// Calls take with each child the group lays out, in order.
template <class F>
void ForLaidOut(const Component& group, F&& take) {
    for (Transform* child : group.transform().children()) {
        if (!child->gameObject().activeSelf()) continue;
        RectTransform* rt = RectTransform::Of(&child->gameObject());
        if (rt && !LayoutUtility::Ignored(*rt)) take(rt);
    }
}

std::vector<RectTransform*> LaidOutChildren(const Component& group) {
    std::vector<RectTransform*> children;
    // Grown once, not a child at a time.
    children.reserve(group.transform().children().size());
    ForLaidOut(group, [&children](RectTransform* rt) { children.push_back(rt); });
    return children;
}

// Widths cannot change while a pass runs: it writes only rectangles, and no
// width depends on one (a wrapped text's height does). A nested group's
// widths are asked again at every level above it, so within a pass each
// rectangle's least and preferred width is worked out once. Outside a pass
// nothing is kept.
std::uint64_t& WidthPass() {
    static std::uint64_t pass = 0;
    return pass;
}

class WidthScope {
public:
    WidthScope() : outer_(WidthPass()) {
        static std::uint64_t passes = 0;
        if (outer_ == 0) WidthPass() = ++passes;
    }
    ~WidthScope() { WidthPass() = outer_; }
    WidthScope(const WidthScope&) = delete;
    WidthScope& operator=(const WidthScope&) = delete;

private:
    std::uint64_t outer_;
};

// What a class of component is to layout, asked once per class: sizes are
// asked of every component of every laid-out object many times a pass, and
// most are neither, which a dynamic_cast finds out slowly.
struct SizeKind {
    bool group = false;
    bool graphic = false;
};

const SizeKind& KindOf(const Component& c) {
    static TypeTable<SizeKind> kinds;
    return kinds.Get(typeid(c), [&c] {
        return SizeKind{dynamic_cast<const LayoutGroup*>(&c) != nullptr, dynamic_cast<const Graphic*>(&c) != nullptr};
    });
}

// The larger of what the graphics and the group on the object ask for.
float Natural(const RectTransform& rect, Axis axis, bool preferred) {
    float size = -1.0f;
    const GameObject& object = rect.gameObject();
    for (std::size_t i = 0; i < object.componentCount(); ++i) {
        const Component* c = object.GetComponentAt(i);
        if (!c->enabled()) continue;
        const SizeKind& kind = KindOf(*c);
        if (kind.group) {
            const auto* group = static_cast<const LayoutGroup*>(c);
            size = std::max(size, preferred ? group->Preferred(axis) : group->Min(axis));
        } else if (preferred && kind.graphic) {
            size = std::max(size, static_cast<const Graphic*>(c)->PreferredSize(axis));
        }
    }
    return size;
}

}  // namespace

bool LayoutUtility::Ignored(const RectTransform& rect) {
    const auto* element = rect.gameObject().GetComponent<LayoutElement>();
    return element && element->enabled() && element->ignoreLayout;
}

namespace {

float MinSize(const RectTransform& rect, Axis axis) {
    if (const auto* e = rect.gameObject().GetComponent<LayoutElement>(); e && e->enabled()) {
        const float v = axis == Axis::Horizontal ? e->minWidth : e->minHeight;
        if (v >= 0.0f) return v;
    }
    return std::max(0.0f, Natural(rect, axis, false));
}

float PreferredSize(const RectTransform& rect, Axis axis) {
    if (const auto* e = rect.gameObject().GetComponent<LayoutElement>(); e && e->enabled()) {
        const float v = axis == Axis::Horizontal ? e->preferredWidth : e->preferredHeight;
        // An override needs no look at the content.
        if (v >= 0.0f) return std::max(LayoutUtility::GetMinSize(rect, axis), v);
    }
    return std::max(LayoutUtility::GetMinSize(rect, axis), std::max(0.0f, Natural(rect, axis, true)));
}

}  // namespace

namespace {

// A width is worked out once a pass, as none can change while it runs; a
// height or a size asked outside a pass is worked out each time.
template <float (*Size)(const RectTransform&, Axis)>
float KeptForPass(const RectTransform& rect, Axis axis, float& kept, std::uint64_t& keptPass) {
    const std::uint64_t pass = axis == Axis::Horizontal ? WidthPass() : 0;
    if (pass == 0) return Size(rect, axis);
    if (keptPass != pass) {
        kept = Size(rect, axis);
        keptPass = pass;
    }
    return kept;
}

}  // namespace

float LayoutUtility::GetMinSize(const RectTransform& rect, Axis axis) {
    return KeptForPass<MinSize>(rect, axis, rect.minWidth_, rect.minWidthPass_);
}

float LayoutUtility::GetPreferredSize(const RectTransform& rect, Axis axis) {
    return KeptForPass<PreferredSize>(rect, axis, rect.preferredWidth_, rect.preferredWidthPass_);
}

float LayoutUtility::GetFlexibleSize(const RectTransform& rect, Axis axis) {
    if (const auto* e = rect.gameObject().GetComponent<LayoutElement>(); e && e->enabled()) {
        const float v = axis == Axis::Horizontal ? e->flexibleWidth : e->flexibleHeight;
        if (v >= 0.0f) return v;
    }
    return 0.0f;
}

float LayoutGroup::Preferred(Axis axis) const {
    const bool along = vertical_ == (axis == Axis::Vertical);
    float total = 0.0f;
    std::size_t count = 0;
    ForLaidOut(*this, [&](const RectTransform* child) {
        const float s = LayoutUtility::GetPreferredSize(*child, axis);
        total = along ? total + s : std::max(total, s);
        ++count;
    });
    if (along && count > 1) total += spacing * static_cast<float>(count - 1);
    const float pad = axis == Axis::Horizontal ? padding.left + padding.right : padding.top + padding.bottom;
    return total + pad;
}

float LayoutGroup::Min(Axis axis) const {
    const bool along = vertical_ == (axis == Axis::Vertical);
    float total = 0.0f;
    std::size_t count = 0;
    ForLaidOut(*this, [&](const RectTransform* child) {
        const float s = LayoutUtility::GetMinSize(*child, axis);
        total = along ? total + s : std::max(total, s);
        ++count;
    });
    if (along && count > 1) total += spacing * static_cast<float>(count - 1);
    const float pad = axis == Axis::Horizontal ? padding.left + padding.right : padding.top + padding.bottom;
    return total + pad;
}

void LayoutGroup::SetLayout(Axis axis) {
    if (RectTransform* self = RectTransform::Of(&gameObject())) LayOut(*self, axis, nullptr);
}

void LayoutGroup::SetLayout(Axis axis, const UiRect& own) {
    if (RectTransform* self = RectTransform::Of(&gameObject())) LayOut(*self, axis, &own);
}

void LayoutGroup::LayOut(RectTransform& rect, Axis axis, const UiRect* own) {
    // A pass left pending runs at the first rectangle read, as before; else
    // the rectangle handed down is the one reading would work out.
    if (UiSystem::layoutPending) own = nullptr;
    RectTransform* const self = &rect;
    const std::optional<UiRect> area = own ? std::optional<UiRect>(*own) : std::nullopt;
    const auto sizeOf = [own](const RectTransform& rt, const std::optional<UiRect>& within) {
        return own ? rt.RectWithin(within).size() : rt.size();
    };
    const int i = Index(axis);
    const bool along = vertical_ == (axis == Axis::Vertical);
    const bool control = axis == Axis::Horizontal ? childControlWidth : childControlHeight;
    const bool expand = axis == Axis::Horizontal ? childForceExpandWidth : childForceExpandHeight;
    const float padStart = axis == Axis::Horizontal ? padding.left : padding.top;
    const float padEnd = axis == Axis::Horizontal ? padding.right : padding.bottom;
    const float space = (own ? own->size() : self->size())[i] - padStart - padEnd;
    // 0 start, 0.5 middle, 1 end along this axis (vertical runs top down).
    const int column = static_cast<int>(childAlignment) % 3;
    const int row = static_cast<int>(childAlignment) / 3;
    const float align = (axis == Axis::Horizontal ? column : row) * 0.5f;

    const auto children = LaidOutChildren(*this);
    std::vector<float> sizes;
    sizes.reserve(children.size());
    float total = 0.0f;
    float flexible = 0.0f;
    for (RectTransform* child : children) {
        const float s = control ? LayoutUtility::GetPreferredSize(*child, axis) : sizeOf(*child, area)[i];
        sizes.push_back(s);
        total += s;
        flexible += std::max(LayoutUtility::GetFlexibleSize(*child, axis), expand ? 1.0f : 0.0f);
    }
    if (along && children.size() > 1) total += spacing * static_cast<float>(children.size() - 1);

    float pos = padStart;
    if (along && (flexible <= 0.0f || !control)) pos += (space - total) * align;
    const float extra = std::max(0.0f, space - total);
    for (std::size_t k = 0; k < children.size(); ++k) {
        RectTransform* child = children[k];
        float size = sizes[k];
        const float flex = std::max(LayoutUtility::GetFlexibleSize(*child, axis), expand ? 1.0f : 0.0f);
        if (along) {
            if (control && flexible > 0.0f) size += extra * flex / flexible;
        } else if (control) {
            // Across the group a child fills the inner size when flexible,
            // else keeps its preferred size within it (never below its minimum).
            const float least = LayoutUtility::GetMinSize(*child, axis);
            size = flex > 0.0f ? std::max(space, least) : std::max(least, std::min(size, space));
        }
        float start = pos;
        if (!along) start = padStart + (space - size) * align;
        const Placement before(*child);
        // Children of a group hang from its top-left corner.
        child->SetAnchorMin(glm::vec2(0.0f, 1.0f));
        child->SetAnchorMax(glm::vec2(0.0f, 1.0f));
        glm::vec2 delta = child->sizeDelta();
        delta[i] = size;
        child->SetSizeDelta(delta);
        glm::vec2 anchored = child->anchoredPosition();
        if (axis == Axis::Horizontal) anchored.x = start + size * child->pivot().x;
        else anchored.y = -(start + size * (1.0f - child->pivot().y));
        if (own) child->SetAnchoredPositionWithin(anchored, area);
        else child->SetAnchoredPosition(anchored);
        CountMove(before, *child);
        if (along) pos += size + spacing;
    }
}

void ContentSizeFitter::SetLayout(Axis axis) {
    RectTransform* self = RectTransform::Of(&gameObject());
    if (self == nullptr) return;
    const FitMode mode = axis == Axis::Horizontal ? horizontalFit : verticalFit;
    if (mode == FitMode::Unconstrained) return;
    const float size = mode == FitMode::MinSize ? LayoutUtility::GetMinSize(*self, axis)
                                                : LayoutUtility::GetPreferredSize(*self, axis);
    const Placement before(*self);
    self->SetSizeWithCurrentAnchors(axis, size);
    CountMove(before, *self);
}

namespace {

// The parent's rectangle comes down with the walk instead of being worked
// out again up the tree for every rectangle below it. Nothing here changes
// a parent's size, so the one handed down stays right for every child.
void RebuildTree(RectTransform& rect, const std::optional<UiRect>& parent) {
    if (rect.ApplyWithin(parent)) ++Moves();
    GameObject& object = rect.gameObject();
    // Found once for both axes: laying out adds and removes no component.
    ContentSizeFitter* fitter = object.GetComponent<ContentSizeFitter>();
    LayoutGroup* group = object.GetComponent<LayoutGroup>();
    // Widths first: wrapped text heights depend on them.
    for (Axis axis : {Axis::Horizontal, Axis::Vertical}) {
        if (fitter && fitter->enabled()) fitter->SetLayout(axis);
        if (group && group->enabled()) group->SetLayout(axis, rect.RectWithin(parent));
    }
    const std::vector<Transform*>& children = rect.transform().children();
    if (children.empty()) return;
    const std::optional<UiRect> mine = rect.RectWithin(parent);
    for (Transform* child : children) {
        if (!child->gameObject().activeSelf()) continue;
        if (RectTransform* rt = RectTransform::Of(&child->gameObject())) RebuildTree(*rt, mine);
    }
}

}  // namespace

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform& rect) { (void)LayoutRebuilder::Rebuild(rect); }

bool LayoutRebuilder::Rebuild(RectTransform& rect) {
    const WidthScope widths;
    const std::uint64_t before = Moves();
    RebuildTree(rect, rect.sizeOverride() ? std::nullopt : rect.parentRectangle());
    return Moves() != before;
}

void LayoutRecord::Read(const RectTransform& rect, Node& node, const std::optional<UiRect>& parent) {
    node.edits = rect.edits();
    node.localPosition = rect.transform().localPosition();
    node.area = rect.RectWithin(rect.sizeOverride() ? std::nullopt : parent);
}

namespace {

// Bit for bit: a value that reads the same was not touched (a zero turned
// negative only costs a pass).
std::uint64_t Bits(const glm::vec2& v) { return std::bit_cast<std::uint64_t>(v); }

}  // namespace

// Inline: Refresh asks both of every node of every canvas, every frame.
inline bool LayoutRecord::Same(const Node& node, const RectTransform& rect) {
    const glm::vec3& position = node.transform->localPosition();
    // The rectangle's own fields changed only if its count of edits moved.
    const std::uint64_t differs = (Bits(glm::vec2(node.localPosition)) ^ Bits(glm::vec2(position))) |
                                  (std::bit_cast<std::uint32_t>(node.localPosition.z) ^
                                   std::bit_cast<std::uint32_t>(position.z)) |
                                  (node.edits ^ rect.edits());
    return differs == 0;
}

inline bool LayoutRecord::SameChildren(const Node& node) const {
    const std::vector<Transform*>& children = node.transform->children();
    if (children.size() != node.childCount) return false;
    const Child* seen = children_.data() + node.firstChild;
    for (const Transform* child : children) {
        if (child != seen->transform || child->gameObject().activeSelf() != seen->active) return false;
        ++seen;
    }
    return true;
}

void LayoutRecord::Sizes(const Node& node, std::vector<float>& out) {
    // Only what the fitter and the group take, as their layout asks for it.
    const auto flag = [](bool b) { return b ? 1.0f : 0.0f; };
    if (const ContentSizeFitter* fitter = node.fitter) {
        out.push_back(flag(fitter->enabled()));
        if (fitter->enabled()) {
            for (Axis axis : {Axis::Horizontal, Axis::Vertical}) {
                const ContentSizeFitter::FitMode mode =
                    axis == Axis::Horizontal ? fitter->horizontalFit : fitter->verticalFit;
                out.push_back(static_cast<float>(static_cast<int>(mode)));
                if (mode == ContentSizeFitter::FitMode::MinSize) out.push_back(LayoutUtility::GetMinSize(*node.rect, axis));
                else if (mode == ContentSizeFitter::FitMode::PreferredSize)
                    out.push_back(LayoutUtility::GetPreferredSize(*node.rect, axis));
            }
        }
    }
    const LayoutGroup* group = node.group;
    if (group == nullptr) return;
    out.push_back(flag(group->enabled()));
    if (!group->enabled()) return;
    out.insert(out.end(), {group->padding.left, group->padding.right, group->padding.top, group->padding.bottom,
                           group->spacing, static_cast<float>(static_cast<int>(group->childAlignment)),
                           flag(group->childControlWidth), flag(group->childControlHeight),
                           flag(group->childForceExpandWidth), flag(group->childForceExpandHeight)});
    const bool vertical = group->vertical();
    out.push_back(flag(vertical));
    for (const Transform* child : node.transform->children()) {
        if (!child->gameObject().activeSelf()) continue;
        const RectTransform* rt = RectTransform::Of(&child->gameObject());
        if (rt == nullptr) continue;
        const bool ignored = LayoutUtility::Ignored(*rt);
        out.push_back(flag(ignored));
        if (ignored) continue;
        for (Axis axis : {Axis::Horizontal, Axis::Vertical}) {
            const bool control = axis == Axis::Horizontal ? group->childControlWidth : group->childControlHeight;
            const bool along = vertical == (axis == Axis::Vertical);
            if (control) out.push_back(LayoutUtility::GetPreferredSize(*rt, axis));
            if (control && !along) out.push_back(LayoutUtility::GetMinSize(*rt, axis));
            out.push_back(LayoutUtility::GetFlexibleSize(*rt, axis));
        }
    }
}

bool LayoutRecord::Walk(RectTransform& rect, bool groupAbove, std::uint32_t parent,
                        const std::optional<UiRect>& parentArea) {
    const std::size_t index = nodes_.size();
    Node node;
    node.rect = &rect;
    node.transform = &rect.transform();
    node.parent = parent;
    Read(rect, node, parentArea);
    const GameObject& object = rect.gameObject();
    node.fitter = object.GetComponent<ContentSizeFitter>();
    node.group = object.GetComponent<LayoutGroup>();
    node.slot = object.slot();
    node.generation = object.generation();
    node.componentChanges = object.componentChanges();
    bool groups = node.fitter != nullptr || node.group != nullptr;
    const std::vector<Transform*>& children = rect.transform().children();
    node.firstChild = static_cast<std::uint32_t>(children_.size());
    node.childCount = static_cast<std::uint32_t>(children.size());
    for (const Transform* child : children) children_.push_back({child, child->gameObject().activeSelf()});
    nodes_.push_back(node);
    Sizes(nodes_[index], sizes_);
    const std::optional<UiRect> area = node.area;
    for (const Transform* child : children) {
        if (!child->gameObject().activeSelf()) continue;
        if (RectTransform* rt = RectTransform::Of(&child->gameObject())) {
            if (Walk(*rt, groupAbove || groups, static_cast<std::uint32_t>(index), area)) groups = true;
        }
    }
    if (groups) hasGroups_ = true;
    nodes_[index].end = static_cast<std::uint32_t>(nodes_.size());
    nodes_[index].plain = !groupAbove && !groups;
    return groups;
}

void LayoutRecord::Take(const RectTransform& root) {
    const Scene& scene = Scene::Current();
    scene_ = &scene;
    registryVersion_ = scene.registryVersion();
    registrySize_ = scene.components().size();
    nodes_.clear();
    children_.clear();
    sizes_.clear();
    hasGroups_ = false;
    // The walk only reads; the pointers it keeps are for later passes.
    const WidthScope widths;
    Walk(const_cast<RectTransform&>(root), false, 0, root.sizeOverride() ? std::nullopt : root.parentRectangle());
    taken_ = true;
}

bool LayoutRecord::Rerecord(RectTransform& rect, std::size_t index, const std::optional<UiRect>& parent) {
    Node& node = nodes_[index];
    if (node.rect != &rect || !SameChildren(node)) return false;
    Read(rect, node, parent);
    const std::optional<UiRect> area = node.area;
    std::size_t next = index + 1;
    for (const Transform* child : rect.transform().children()) {
        if (!child->gameObject().activeSelf()) continue;
        RectTransform* rt = RectTransform::Of(&child->gameObject());
        if (rt == nullptr) continue;
        if (next >= node.end || !Rerecord(*rt, next, area)) return false;
        next = nodes_[next].end;
    }
    return next == node.end;
}

bool LayoutRecord::StillHolds(const RectTransform& rect, std::size_t index) const {
    const Node& node = nodes_[index];
    const GameObject& object = rect.gameObject();
    if (node.rect != &rect || node.transform != &rect.transform() || node.slot != object.slot() ||
        node.generation != object.generation() || node.componentChanges != object.componentChanges())
        return false;
    if (!SameChildren(node)) return false;
    std::size_t next = index + 1;
    for (const Transform* child : rect.transform().children()) {
        if (!child->gameObject().activeSelf()) continue;
        const RectTransform* rt = RectTransform::Of(&child->gameObject());
        if (rt == nullptr) continue;
        if (next >= node.end || !StillHolds(*rt, next)) return false;
        next = nodes_[next].end;
    }
    return next == node.end;
}

LayoutRecord::Check LayoutRecord::Refresh(const RectTransform& root) {
    if (!taken_ || nodes_.empty() || nodes_.front().rect != &root) return Check::Stale;
    const Scene& scene = Scene::Current();
    if (&scene != scene_) return Check::Stale;
    // Nothing added or removed anywhere: the rectangles, fitters and groups
    // found last time are still the ones there, and still alive. Components
    // that came or went elsewhere (a pool filling, another screen) leave the
    // record standing once its own objects show none of theirs did.
    if (scene.registryVersion() != registryVersion_ || scene.components().size() != registrySize_) {
        if (!StillHolds(root, 0)) return Check::Stale;
        registryVersion_ = scene.registryVersion();
        registrySize_ = scene.components().size();
    }
    scratch_.clear();
    bool patched = false;
    const WidthScope widths;
    // Nothing below adds or drops nodes.
    const std::size_t count = nodes_.size();
    std::size_t k = 0;
    while (k < count) {
        const Node& node = nodes_[k];
        if (!Same(node, *node.rect)) {
            // The root is sized by its canvas; a branch is laid out alone
            // only when nothing around it depends on its sizes.
            if (k == 0 || !node.plain) return Check::Stale;
            RectTransform& rect = *node.rect;
            // Everything above it was found the same, so its recorded rectangle holds.
            const std::optional<UiRect> parent = nodes_[node.parent].area;
            RebuildTree(rect, parent);
            if (!Rerecord(rect, k, parent)) {
                taken_ = false;
                return Check::Stale;
            }
            patched = true;
            k = node.end;
            continue;
        }
        if (!SameChildren(node)) return Check::Stale;
        if (node.fitter != nullptr || node.group != nullptr) Sizes(node, scratch_);
        ++k;
    }
    if (scratch_ != sizes_) return Check::Stale;
    return patched ? Check::Patched : Check::Holds;
}

}  // namespace engine
