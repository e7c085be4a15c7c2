#include "platform/ui/Canvas.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/input/Screen.h"
#include "platform/ui/Layout.h"
#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Whether a rectangle of the tree, as a layout pass walks it, has a group or
// a fitter: then a pass that moved something may not have settled it.
bool HasGroups(const RectTransform& rect) {
    const GameObject& object = rect.gameObject();
    if (object.GetComponent<ContentSizeFitter>() != nullptr || object.GetComponent<LayoutGroup>() != nullptr) return true;
    for (const Transform* child : rect.transform().children()) {
        if (!child->gameObject().activeSelf()) continue;
        if (const RectTransform* rt = RectTransform::Of(&child->gameObject()); rt != nullptr && HasGroups(*rt)) return true;
    }
    return false;
}

}  // namespace

void Canvas::OnCreated() {
    if (RectTransform::Of(&gameObject()) == nullptr) gameObject().AddComponent<RectTransform>();
    UiSystem::Install();
}

float Canvas::ScaleFactorFor(glm::vec2 screen) const {
    if (screen.x <= 0 || screen.y <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1.0f;
    const float byWidth = std::log2(screen.x / referenceResolution.x);
    const float byHeight = std::log2(screen.y / referenceResolution.y);
    const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    const float scale = std::exp2(byWidth + (byHeight - byWidth) * match);
    return minimumHeight > 0.0f ? std::min(scale, screen.y / minimumHeight) : scale;
}

float Canvas::scaleFactor() const {
    if (!isRootCanvas()) {
        const Canvas* root = RootCanvasOf(gameObject());
        return root && root != this ? root->scaleFactor() : 1.0f;
    }
    return ScaleFactorFor({static_cast<float>(Screen::width()), static_cast<float>(Screen::height())});
}

bool Canvas::isRootCanvas() const {
    for (const Transform* t = transform().parent(); t != nullptr; t = t->parent())
        if (t->gameObject().GetComponent<Canvas>()) return false;
    return true;
}

void Canvas::UpdateLayout() {
    RectTransform* rt = RectTransform::Of(&gameObject());
    if (rt == nullptr) return;
    const Sizing sizing{{static_cast<float>(Screen::width()), static_cast<float>(Screen::height())},
                        referenceResolution, matchWidthOrHeight, minimumHeight, isRootCanvas()};
    const glm::vec3 scaleBefore = transform().localScale();
    // Below another canvas the tree hangs from a rectangle the record does not hold.
    if (sizing.root && sizing == sizing_ && scaleBefore == scaleSeen_ &&
        record_.Refresh(*rt) != LayoutRecord::Check::Stale)
        return;
    bool moved = false;
    if (sizing.root) {
        const glm::vec2 screen = sizing.screen;
        const float scale = ScaleFactorFor(screen);
        moved = !rt->sizeOverride() || rt->overrideSize() != screen / scale || rt->pivot() != glm::vec2(0.5f);
        rt->SetSizeOverride(true);
        rt->SetOverrideSize(screen / scale);
        rt->SetPivot(glm::vec2(0.5f));
        // Screen pixels with the origin at the bottom left, like the pointer.
        const glm::vec3 position(screen * 0.5f, 0.0f);
        if (transform().localPosition() != position) {
            transform().SetLocalPosition(position);
            moved = true;
        }
        const glm::vec3 scaleVec(scale, scale, 1.0f);
        if (transform().localScale() != scaleVec) {
            transform().SetLocalScale(scaleVec);
            moved = true;
        }
    }
    if (LayoutRebuilder::Rebuild(*rt)) moved = true;
    sizing_ = sizing;
    scaleSeen_ = transform().localScale();
    if (!sizing.root) {
        record_.Clear();
        return;
    }
    // Without groups and fitters one pass always settles the tree; with them
    // only a pass that changed nothing shows it has, and the next pass runs
    // whatever a record would say.
    if (moved && HasGroups(*rt)) {
        record_.Clear();
        return;
    }
    record_.Take(*rt);
}

Canvas* Canvas::RootCanvasOf(const GameObject& object) {
    Canvas* found = nullptr;
    for (const Transform* t = &object.transform(); t != nullptr; t = t->parent())
        if (Canvas* c = t->gameObject().GetComponent<Canvas>()) found = c;
    return found;
}

std::vector<Canvas*> Canvas::RootCanvases() {
    std::vector<Canvas*> roots;
    RootCanvases(roots);
    return roots;
}

void Canvas::RootCanvases(std::vector<Canvas*>& roots) {
    const std::vector<Canvas*>& all = GameObject::RegisteredOfType<Canvas>();
    roots.clear();
    roots.reserve(all.size());
    for (Canvas* canvas : all)
        if (canvas->isActiveAndEnabled() && canvas->isRootCanvas()) roots.push_back(canvas);
    const auto drawnBefore = [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; };
    // Mostly already in order; sorting a sorted list would leave it as it is.
    if (!std::is_sorted(roots.begin(), roots.end(), drawnBefore)) std::stable_sort(roots.begin(), roots.end(), drawnBefore);
}

}  // namespace engine
