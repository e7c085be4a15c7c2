/*
 * Works out a rectangle's size from its anchors, size delta and parent's size, and writes the
 * object's local position. SizeInParents pulls sizes down the parent chain and keeps each until a
 * stamp, a parenting count or the rectangle's own edit count moves on. Setters that place the
 * rectangle end in ApplyWithin, which works from the fields as they stand, while rect() and the
 * readers built on it run a pending layout pass first. A caller that already has the parent's
 * rectangle hands it to ApplyWithin or RectWithin and skips the walk.
 */
#include "platform/ui/RectTransform.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/ui/UiSystem.h"

#include <glm/glm.hpp>
#include <glm/gtc/matrix_inverse.hpp>

#include <cmath>

namespace engine {
namespace {

// A rectangle's size given its parent's, if it has one.
glm::vec2 SizeWithin(const RectTransform& rt, const glm::vec2* parentSize) {
    if (rt.sizeOverride()) return rt.overrideSize();
    glm::vec2 size = rt.sizeDelta();
    // Equal anchors leave the delta as the size; anchors 0 and 1 in a parent 800 wide with a delta
    // of -20 give 780.
    if (parentSize) size += (rt.anchorMax() - rt.anchorMin()) * *parentSize;
    return size;
}

// The origin is the pivot: a size of 100 by 40 with pivot (0.5, 1) gives x -50 and y -40.
UiRect AroundPivot(glm::vec2 size, glm::vec2 pivot) { return UiRect{-size.x * pivot.x, -size.y * pivot.y, size.x, size.y}; }

}  // namespace

// Only sizes come down the tree: the chain up to a rectangle that sizes
// itself is walked without building the rectangles in between.
glm::vec2 RectTransform::SizeInParents(const RectTransform& rt) {
    if (rt.sizeOverride()) return rt.overrideSize();
    const std::uint64_t moves = Transform::parentings() - GameObject::leafAttachments();
    // A size edit of a childless rectangle does not move sizesStamp_, so its own edit count is
    // compared too. keptAt_ starts at 0 and the stamp at 1, so the first call works the size out.
    if (rt.keptAt_ == sizesStamp_ && rt.keptMoves_ == moves && rt.keptEdits_ == rt.edits_) return rt.keptSize_;
    const RectTransform* parent = rt.parentRect();
    glm::vec2 size;
    if (!parent) {
        size = SizeWithin(rt, nullptr);
    } else {
        const glm::vec2 above = SizeInParents(*parent);
        size = SizeWithin(rt, &above);
    }
    rt.keptSize_ = size;
    rt.keptAt_ = sizesStamp_;
    rt.keptMoves_ = moves;
    rt.keptEdits_ = rt.edits_;
    return size;
}

void RectTransform::TakingPartChanged() {
    held_ = &transform();
    // Joining or leaving, it is or stops being the parent rectangle of its children.
    if (transform().childCount() > 0) ++sizesStamp_;
}

void RectTransform::EditedHeld() const {
    if (held_ != nullptr && static_cast<const Transform*>(held_)->childCount() > 0) ++sizesStamp_;
}

RectTransform* RectTransform::Of(const GameObject* object) {
    return object ? object->GetComponent<RectTransform>() : nullptr;
}

RectTransform* RectTransform::Create(const char* name, RectTransform* parent) {
    GameObject* object = GameObject::Create(name, parent ? &parent->transform() : nullptr);
    if (parent) object->SetLayer(parent->gameObject().layer());
    auto* rt = object->AddComponent<RectTransform>();
    rt->Apply();
    return rt;
}

RectTransform* RectTransform::parentRect() const {
    const Transform* parent = transform().parent();
    if (parent == nullptr) return nullptr;
    // Only a found rectangle is reused; a parent without one is looked up again at each call.
    if (parent == parentSeen_) {
        // Checked: a rectangle of a destroyed parent reads as null.
        if (RectTransform* cached = parentRect_.Get(); cached && &cached->transform() == parent) return cached;
    }
    RectTransform* found = Of(&parent->gameObject());
    parentSeen_ = parent;
    parentRect_ = found;
    return found;
}

std::optional<UiRect> RectTransform::parentRectangle() const {
    const RectTransform* parent = parentRect();
    if (parent == nullptr) return std::nullopt;
    return parent->rect();
}

UiRect RectTransform::rect() const {
    UiSystem::EnsureLayout();
    return RectNow();
}

UiRect RectTransform::RectNow() const { return AroundPivot(SizeInParents(*this), pivot_); }

UiRect RectTransform::RectWithin(const std::optional<UiRect>& parent) const {
    if (!parent) return AroundPivot(SizeWithin(*this, nullptr), pivot_);
    const glm::vec2 above = parent->size();
    return AroundPivot(SizeWithin(*this, &above), pivot_);
}

void RectTransform::Apply() {
    const RectTransform* parent = parentRect();
    ApplyWithin(parent ? std::optional<UiRect>(parent->RectNow()) : std::nullopt);
}

bool RectTransform::ApplyWithin(const std::optional<UiRect>& parent) {
    glm::vec2 reference(0.0f);
    if (parent) {
        const UiRect& pr = *parent;
        // In a parent 200 wide with its pivot in the middle, anchors 0.25 and 0.75 fall at -50 and
        // 50, and a pivot of 0.5 puts the reference at 0.
        const glm::vec2 lo = pr.min() + anchorMin_ * pr.size();
        const glm::vec2 hi = pr.min() + anchorMax_ * pr.size();
        reference = lo + (hi - lo) * pivot_;
    }
    // A rectangle that sets its own size keeps its position too; the anchors do not move it.
    if (sizeOverride_) return false;
    Transform& own = transform();
    const float z = own.localPosition().z;
    const glm::vec3 position(reference + anchored_, z);
    // An unchanged position is not written, so the transform is touched only on a real move.
    if (position == own.localPosition()) return false;
    own.SetLocalPosition(position);
    return true;
}

void RectTransform::SetAnchoredPosition(glm::vec2 position) {
    Store(anchored_, position);
    Apply();
}

void RectTransform::SetAnchoredPositionWithin(glm::vec2 position, const std::optional<UiRect>& parent) {
    Store(anchored_, position);
    ApplyWithin(parent);
}

glm::vec3 RectTransform::anchoredPosition3D() const { return {anchored_, transform().localPosition().z}; }

void RectTransform::SetAnchoredPosition3D(glm::vec3 position) {
    glm::vec3 local = transform().localPosition();
    local.z = position.z;
    transform().SetLocalPosition(local);
    SetAnchoredPosition(glm::vec2(position));
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    const int i = static_cast<int>(axis);
    float parentSize = 0.0f;
    if (const RectTransform* parent = parentRect()) parentSize = parent->size()[i];
    glm::vec2 delta = sizeDelta_;
    // The inverse of SizeWithin: a size of 300 with anchors 0 and 1 in a parent of 400 needs a
    // delta of -100.
    delta[i] = size - (anchorMax_[i] - anchorMin_[i]) * parentSize;
    StoreSize(sizeDelta_, delta);
    Apply();
}

void RectTransform::SetAnchors(glm::vec2 min, glm::vec2 max) {
    // Read before the anchors change, since the size follows from them. A size of 100 put on
    // anchors 0 and 1 in a parent of 400 gets a delta of -300.
    const glm::vec2 keep = size();
    StoreSize(anchorMin_, min);
    StoreSize(anchorMax_, max);
    glm::vec2 delta = keep;
    if (const RectTransform* parent = parentRect()) delta -= (max - min) * parent->size();
    StoreSize(sizeDelta_, delta);
    Apply();
}

void RectTransform::Stretch() {
    StoreSize(anchorMin_, glm::vec2(0.0f));
    StoreSize(anchorMax_, glm::vec2(1.0f));
    StoreSize(sizeDelta_, glm::vec2(0.0f));
    Store(anchored_, glm::vec2(0.0f));
    Apply();
}

std::array<glm::vec3, 4> RectTransform::GetWorldCorners() const {
    // A pass can move the transform, so it runs before the matrix is read.
    UiSystem::EnsureLayout();
    const UiRect r = rect();
    const glm::mat4& m = transform().localToWorldMatrix();
    auto at = [&m](float x, float y) { return glm::vec3(m * glm::vec4(x, y, 0.0f, 1.0f)); };
    return {at(r.x, r.y), at(r.x, r.y + r.height), at(r.x + r.width, r.y + r.height), at(r.x + r.width, r.y)};
}

bool RectTransform::ScreenPointToLocal(glm::vec2 screenPoint, glm::vec2& local) const {
    // The interface is drawn flat: the screen point meets the plane z = 0 of
    // the rectangle along the view axis.
    UiSystem::EnsureLayout();
    const glm::mat4& m = transform().localToWorldMatrix();
    const glm::mat2 linear{glm::vec2(m[0]), glm::vec2(m[1])};
    const float det = glm::determinant(linear);
    // The matrix is too flat to invert and local is left unset; a uniform scale under 0.0001 ends
    // here as well.
    if (std::abs(det) < 1e-8f) return false;
    // With a scale of 2 and the pivot at (100, 50), the point (120, 50) gives (10, 0).
    local = glm::inverse(linear) * (screenPoint - glm::vec2(m[3]));
    return true;
}

bool RectTransform::ContainsScreenPoint(glm::vec2 screenPoint) const {
    glm::vec2 local;
    return ScreenPointToLocal(screenPoint, local) && rect().Contains(local);
}

}  // namespace engine
