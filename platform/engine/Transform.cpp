#include "platform/engine/Transform.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/SameBits.h"
#include "platform/engine/Scene.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {
namespace {

constexpr glm::vec3 kRight(1.0f, 0.0f, 0.0f);
constexpr glm::vec3 kUp(0.0f, 1.0f, 0.0f);
constexpr glm::vec3 kForward(0.0f, 0.0f, 1.0f);

float WrapDegrees(float degrees) {
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped < 0.0f) wrapped += 360.0f;
    // Tiny negatives would otherwise come back as 360.
    return wrapped >= 359.9999f ? 0.0f : wrapped;
}

float SafeDivide(float value, float by) { return std::abs(by) > 1e-12f ? value / by : 0.0f; }

// The products glm gives, term for term and in its order, so that every bit
// (zeros' signs too) stays as it was; spelt out four lanes at a time where
// the compiler left much of it one float at a time, and placements are
// worked out for every moving object each frame.
#if defined(__SSE2__)
// One column of a * b: ((a0 b.x + a1 b.y) + a2 b.z) + a3 b.w.
__m128 Column(__m128 a0, __m128 a1, __m128 a2, __m128 a3, const glm::vec4& b) {
    const __m128 c = _mm_loadu_ps(&b[0]);
    __m128 sum = _mm_mul_ps(a0, _mm_shuffle_ps(c, c, _MM_SHUFFLE(0, 0, 0, 0)));
    sum = _mm_add_ps(sum, _mm_mul_ps(a1, _mm_shuffle_ps(c, c, _MM_SHUFFLE(1, 1, 1, 1))));
    sum = _mm_add_ps(sum, _mm_mul_ps(a2, _mm_shuffle_ps(c, c, _MM_SHUFFLE(2, 2, 2, 2))));
    return _mm_add_ps(sum, _mm_mul_ps(a3, _mm_shuffle_ps(c, c, _MM_SHUFFLE(3, 3, 3, 3))));
}
#endif

// a * b into product, which is neither: each column goes straight to its
// place rather than through a copy on the stack.
void Product(const glm::mat4& a, const glm::mat4& b, glm::mat4& product) {
#if defined(__SSE2__)
    const __m128 a0 = _mm_loadu_ps(&a[0][0]);
    const __m128 a1 = _mm_loadu_ps(&a[1][0]);
    const __m128 a2 = _mm_loadu_ps(&a[2][0]);
    const __m128 a3 = _mm_loadu_ps(&a[3][0]);
    for (int column = 0; column < 4; ++column)
        _mm_storeu_ps(&product[column][0], Column(a0, a1, a2, a3, b[column]));
#else
    product = a * b;
#endif
}

// The last column of Product(a, b), summed as there.
glm::vec4 LastColumn(const glm::mat4& a, const glm::mat4& b) {
#if defined(__SSE2__)
    glm::vec4 column;
    _mm_storeu_ps(&column[0], Column(_mm_loadu_ps(&a[0][0]), _mm_loadu_ps(&a[1][0]), _mm_loadu_ps(&a[2][0]),
                                     _mm_loadu_ps(&a[3][0]), b[3]));
    return column;
#else
    return (a * b)[3];
#endif
}

// glm::scale(glm::translate(identity, position) * glm::mat4_cast(rotation), scale).
// The position reaches the first three columns only as zeros (it is
// multiplied by their w, 0) whose signs are its own: when those signs stay,
// a local matrix that only moved needs its last column alone.
#if defined(__SSE2__)
__m128 Moved(const glm::vec3& position) {
    const __m128 e0 = _mm_setr_ps(1.0f, 0.0f, 0.0f, 0.0f);
    const __m128 e1 = _mm_setr_ps(0.0f, 1.0f, 0.0f, 0.0f);
    const __m128 e2 = _mm_setr_ps(0.0f, 0.0f, 1.0f, 0.0f);
    const __m128 e3 = _mm_setr_ps(0.0f, 0.0f, 0.0f, 1.0f);
    return _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(e0, _mm_set1_ps(position.x)), _mm_mul_ps(e1, _mm_set1_ps(position.y))),
                                 _mm_mul_ps(e2, _mm_set1_ps(position.z))),
                      e3);
}

// True when local's first three columns hold for the new position too:
// both the column it has and the new one are finite, with the same signs.
bool Finite(__m128 v) { return _mm_movemask_ps(_mm_cmpeq_ps(_mm_sub_ps(v, v), _mm_setzero_ps())) == 0xf; }

// Moved(position) for a finite position: each of 0 * x, 0 * y and 0 * z is
// a zero, which leaves a number as it is, and the last + 0 turns a zero of
// either sign into +0, as position + 0 does.
__m128 MovedFinite(__m128 position) { return _mm_add_ps(position, _mm_setr_ps(0.0f, 0.0f, 0.0f, 1.0f)); }

bool MoveKeepsTurn(const glm::mat4& local, __m128 moved) {
    const __m128 old = _mm_loadu_ps(&local[3][0]);
    return Finite(old) && (_mm_movemask_ps(old) & 7) == (_mm_movemask_ps(moved) & 7);
}
#endif

// Whether a world matrix's first three columns hold for a child under this
// last column as under the old one. A child's first three local columns end
// in zeros, so the last column reaches those of the product only as zeros
// whose signs are its own: finite both, with the same signs, it keeps them.
bool SameTurnUnder(const glm::vec4& old, const glm::vec4& now) {
#if defined(__SSE2__)
    const __m128 a = _mm_loadu_ps(&old[0]);
    const __m128 b = _mm_loadu_ps(&now[0]);
    // Both finite at once: (a - a) + b is finite only where both are.
    return Finite(_mm_add_ps(_mm_sub_ps(a, a), b)) && _mm_movemask_ps(a) == _mm_movemask_ps(b);
#else
    for (int i = 0; i < 4; ++i) {
        if (!std::isfinite(old[i]) || !std::isfinite(now[i]) || std::signbit(old[i]) != std::signbit(now[i])) return false;
    }
    return true;
#endif
}

// The turn is glm::mat4_cast(rotation), kept while the rotation stays: a
// pulsing note scales every frame and never turns.
#if defined(__SSE2__)
// The first three columns before scaling go to unscaled: for a finite
// position they hold while the turn and the position's signs stay. Written
// straight into local, which is none of the others.
void LocalMatrix(__m128 moved, const glm::mat4& turn, const glm::vec3& scale, glm::vec4 (&unscaled)[3],
                 glm::mat4& local) {
    const __m128 e0 = _mm_setr_ps(1.0f, 0.0f, 0.0f, 0.0f);
    const __m128 e1 = _mm_setr_ps(0.0f, 1.0f, 0.0f, 0.0f);
    const __m128 e2 = _mm_setr_ps(0.0f, 0.0f, 1.0f, 0.0f);
    for (int column = 0; column < 3; ++column) {
        const __m128 turned = Column(e0, e1, e2, moved, turn[column]);
        _mm_storeu_ps(&unscaled[column][0], turned);
        _mm_storeu_ps(&local[column][0], _mm_mul_ps(turned, _mm_set1_ps(scale[column])));
    }
    _mm_storeu_ps(&local[3][0], Column(e0, e1, e2, moved, turn[3]));
}
#else
glm::mat4 LocalMatrix(const glm::vec3& position, const glm::mat4& turn, const glm::vec3& scale) {
    return glm::scale(glm::translate(glm::mat4(1.0f), position) * turn, scale);
}
#endif

// glm::inverse, each of its sums lane for lane and in its order: a parent
// placed anew has its children placed in world space under it at once.
#if defined(__SSE2__)
// For rows a and b: (m2a m3b - m3a m2b, the same, m1a m3b - m3a m1b,
// m1a m2b - m2a m1b), a factor of the inverse as glm has it.
template <int A, int B>
__m128 Factor(__m128 c1, __m128 c2, __m128 c3) {
    const __m128 x = _mm_shuffle_ps(c2, c1, _MM_SHUFFLE(A, A, A, A));
    const __m128 yPair = _mm_shuffle_ps(c3, c2, _MM_SHUFFLE(B, B, B, B));
    const __m128 y = _mm_shuffle_ps(yPair, yPair, _MM_SHUFFLE(2, 0, 0, 0));
    const __m128 zPair = _mm_shuffle_ps(c3, c2, _MM_SHUFFLE(A, A, A, A));
    const __m128 z = _mm_shuffle_ps(zPair, zPair, _MM_SHUFFLE(2, 0, 0, 0));
    const __m128 w = _mm_shuffle_ps(c2, c1, _MM_SHUFFLE(B, B, B, B));
    return _mm_sub_ps(_mm_mul_ps(x, y), _mm_mul_ps(z, w));
}

// (m1k, m0k, m0k, m0k).
template <int K>
__m128 Pick(__m128 c0, __m128 c1) {
    const __m128 pair = _mm_shuffle_ps(c1, c0, _MM_SHUFFLE(K, K, K, K));
    return _mm_shuffle_ps(pair, pair, _MM_SHUFFLE(2, 2, 2, 0));
}

// (a f0 - b f1) + c f2.
__m128 Cofactors(__m128 a, __m128 f0, __m128 b, __m128 f1, __m128 c, __m128 f2) {
    return _mm_add_ps(_mm_sub_ps(_mm_mul_ps(a, f0), _mm_mul_ps(b, f1)), _mm_mul_ps(c, f2));
}

void Inverse(const glm::mat4& m, glm::mat4& inverse) {
    const __m128 c0 = _mm_loadu_ps(&m[0][0]);
    const __m128 c1 = _mm_loadu_ps(&m[1][0]);
    const __m128 c2 = _mm_loadu_ps(&m[2][0]);
    const __m128 c3 = _mm_loadu_ps(&m[3][0]);
    const __m128 fac0 = Factor<2, 3>(c1, c2, c3);
    const __m128 fac1 = Factor<1, 3>(c1, c2, c3);
    const __m128 fac2 = Factor<1, 2>(c1, c2, c3);
    const __m128 fac3 = Factor<0, 3>(c1, c2, c3);
    const __m128 fac4 = Factor<0, 2>(c1, c2, c3);
    const __m128 fac5 = Factor<0, 1>(c1, c2, c3);
    const __m128 vec0 = Pick<0>(c0, c1);
    const __m128 vec1 = Pick<1>(c0, c1);
    const __m128 vec2 = Pick<2>(c0, c1);
    const __m128 vec3 = Pick<3>(c0, c1);
    const __m128 signA = _mm_setr_ps(1.0f, -1.0f, 1.0f, -1.0f);
    const __m128 signB = _mm_setr_ps(-1.0f, 1.0f, -1.0f, 1.0f);
    const __m128 inv0 = _mm_mul_ps(Cofactors(vec1, fac0, vec2, fac1, vec3, fac2), signA);
    const __m128 inv1 = _mm_mul_ps(Cofactors(vec0, fac0, vec2, fac3, vec3, fac4), signB);
    const __m128 inv2 = _mm_mul_ps(Cofactors(vec0, fac1, vec1, fac3, vec3, fac5), signA);
    const __m128 inv3 = _mm_mul_ps(Cofactors(vec0, fac2, vec1, fac4, vec2, fac5), signB);
    // The first row, each column's first entry.
    const __m128 row0 = _mm_shuffle_ps(_mm_shuffle_ps(inv0, inv1, _MM_SHUFFLE(0, 0, 0, 0)),
                                       _mm_shuffle_ps(inv2, inv3, _MM_SHUFFLE(0, 0, 0, 0)), _MM_SHUFFLE(2, 0, 2, 0));
    // (x + y) + (z + w) of m[0] * row0.
    const __m128 dot0 = _mm_mul_ps(c0, row0);
    const __m128 pairs = _mm_add_ps(dot0, _mm_shuffle_ps(dot0, dot0, _MM_SHUFFLE(2, 3, 0, 1)));
    const __m128 dot1 = _mm_add_ss(pairs, _mm_movehl_ps(pairs, pairs));
    const __m128 oneOver = _mm_div_ss(_mm_set_ss(1.0f), dot1);
    const __m128 scale = _mm_shuffle_ps(oneOver, oneOver, _MM_SHUFFLE(0, 0, 0, 0));
    _mm_storeu_ps(&inverse[0][0], _mm_mul_ps(inv0, scale));
    _mm_storeu_ps(&inverse[1][0], _mm_mul_ps(inv1, scale));
    _mm_storeu_ps(&inverse[2][0], _mm_mul_ps(inv2, scale));
    _mm_storeu_ps(&inverse[3][0], _mm_mul_ps(inv3, scale));
}
#else
void Inverse(const glm::mat4& m, glm::mat4& inverse) { inverse = glm::inverse(m); }
#endif

// A point or vector through a matrix, as glm's product sums it (the first
// two terms, the last two, then both), four lanes at a time.
#if defined(__SSE2__)
__m128 ApplyLanes(const glm::mat4& m, const glm::vec3& v, float w) {
    const __m128 front = _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(&m[0][0]), _mm_set1_ps(v.x)),
                                    _mm_mul_ps(_mm_loadu_ps(&m[1][0]), _mm_set1_ps(v.y)));
    const __m128 back = _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(&m[2][0]), _mm_set1_ps(v.z)),
                                   _mm_mul_ps(_mm_loadu_ps(&m[3][0]), _mm_set1_ps(w)));
    return _mm_add_ps(front, back);
}
#endif

glm::vec3 Apply(const glm::mat4& m, const glm::vec3& v, float w) {
#if defined(__SSE2__)
    alignas(16) float out[4];
    _mm_store_ps(out, ApplyLanes(m, v, w));
    return {out[0], out[1], out[2]};
#else
    return glm::vec3(m * glm::vec4(v, w));
#endif
}

// Short lists close up at once, as most are and as they are read all the time.
constexpr std::size_t kShortList = 32;

}  // namespace

[[gnu::always_inline]] inline void Transform::MarkMoved() {
    if (MarkedFor(Change::Placement)) return;
    if (!KeepsRowAlong()) return MarkDirtyNow(Change::Placement);
    // With every child known marked and none read since, the walk would tell
    // this transform alone: sliding tiles are moved across every frame.
    if (childrenMarked_ != 0 && cleaned_ == nullptr) {
        parent_->NoteCleaned(*this);
        dirty_ = true;
        rearmed_ = true;
        if (TellsAcross()) acrossHook_(watchTag_);
        return;
    }
    MarkDirtyNow(Change::Across);
}

// Pooled objects are placed anew with the placement they already have: the
// same bits give the same matrix, so nothing below needs working out again.
void Transform::SetLocalPosition(const glm::vec3& position) {
    if (SameBits(localPosition_, position)) return;
    localPosition_ = position;
    localDirty_ = true;
    MarkMoved();
}

bool Transform::KeepsRowAlong() const {
    // The row as last worked out is the one whoever watches heard of last:
    // clean, or dirty after moves across alone. Its first three entries hold
    // but for zeros' signs while the turn and the parent's stay, and the
    // parent's last column meets them only through zeros.
    if (parent_ == nullptr || parent_->dirty_ || turnDirty_ || parentTurnSeen_ != parent_->turnStamp_) return false;
    const glm::mat4& above = parent_->localToWorld_;
    // The last entry, summed as the product sums it, from the moved column
    // as the working out makes it (+ 0 turns -0 into +0).
    float along = above[0][2] * (localPosition_.x + 0.0f);
    along = along + above[1][2] * (localPosition_.y + 0.0f);
    along = along + above[2][2] * (localPosition_.z + 0.0f);
    along = along + above[3][2] * 1.0f;
    // Finite, so was every term: the position too.
    return along == localToWorld_[3][2] && std::isfinite(along);
}

void Transform::SetLocalRotation(const glm::quat& rotation) {
    const glm::quat normalized = glm::normalize(rotation);
    if (SameBits(localRotation_, normalized)) return;
    localRotation_ = normalized;
    localDirty_ = true;
    turnDirty_ = true;
    rotationTurnDirty_ = true;
    MarkDirty();
}

glm::vec3 Transform::localEulerAngles() const { return QuatToEuler(localRotation_); }

void Transform::SetLocalEulerAngles(const glm::vec3& degrees) { SetLocalRotation(EulerToQuat(degrees)); }

void Transform::SetLocalScale(const glm::vec3& scale) {
    if (SameBits(localScale_, scale)) return;
    localScale_ = scale;
    localDirty_ = true;
    turnDirty_ = true;
    MarkDirty(Change::Placement);
}

void Transform::SetPosition(const glm::vec3& position) {
    if (parent_ == nullptr) {
        SetLocalPosition(position);
        return;
    }
    // The parent's inverse is mostly kept: working it out stays a call of its
    // own, so a move that finds it kept saves fewer registers.
    const Transform& above = *parent_;
    if (above.dirty_ || above.inverseStamp_ != above.worldStamp_) (void)above.worldToLocalMatrix();
#if defined(__SSE2__)
    // SetLocalPosition with the new position kept in its lanes: x and y are
    // told apart and stored as one word, then z, with no copy on the stack.
    const __m128 local = ApplyLanes(above.worldToLocal_, position, 1.0f);
    const __m128 high = _mm_movehl_ps(local, local);
    std::uint64_t xy;
    _mm_storel_epi64(reinterpret_cast<__m128i*>(&xy), _mm_castps_si128(local));
    const auto z = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_castps_si128(high)));
    std::uint64_t xyWas;
    std::uint32_t zWas;
    std::memcpy(&xyWas, &localPosition_, sizeof xyWas);
    std::memcpy(&zWas, &localPosition_.z, sizeof zWas);
    if (xy == xyWas && z == zWas) return;
    _mm_storel_pi(reinterpret_cast<__m64*>(&localPosition_.x), local);
    _mm_store_ss(&localPosition_.z, high);
    localDirty_ = true;
    MarkMoved();
#else
    SetLocalPosition(Apply(above.worldToLocal_, position, 1.0f));
#endif
}

glm::quat Transform::rotation() const {
    if (rotationDirty_) {
        rotation_ = parent_ ? parent_->rotation() * localRotation_ : localRotation_;
        rotationDirty_ = false;
        if (parent_ != nullptr && parent_->childrenMarked_ > 1) parent_->NoteCleaned(*this);
    }
    return rotation_;
}

void Transform::SetRotation(const glm::quat& rotation) {
    SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * rotation : rotation);
}

glm::vec3 Transform::eulerAngles() const { return QuatToEuler(rotation()); }

void Transform::SetEulerAngles(const glm::vec3& degrees) { SetRotation(EulerToQuat(degrees)); }

glm::vec3 Transform::lossyScale() const { return parent_ ? parent_->lossyScale() * localScale_ : localScale_; }

glm::vec3 Transform::forward() const { return rotation() * kForward; }
glm::vec3 Transform::right() const { return rotation() * kRight; }
glm::vec3 Transform::up() const { return rotation() * kUp; }

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t != nullptr; t = t->parent_) {
        if (t == &ancestor) return true;
    }
    return false;
}

// Pools move objects between parents many times a frame: leaving, joining
// and marking are all worked out inline here, where the change is known.
[[gnu::flatten]] void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    if (parent != nullptr && parent->IsChildOf(*this)) {
        Log::ErrorF("Transform", "Cannot parent '{}' under itself or its own child", gameObject_->name());
        return;
    }
    // The world placement is only read when it is kept: pooled objects move
    // between parents many times a frame with their local placement reset.
    if (!worldPositionStays) {
        Detach();
        AttachTo(parent, -1);
    } else {
        const glm::vec3 worldPosition = position();
        const glm::quat worldRotation = rotation();
        const glm::vec3 worldScale = lossyScale();
        Detach();
        AttachTo(parent, -1);
        SetPosition(worldPosition);
        SetRotation(worldRotation);
        const glm::vec3 parentScale = parent_ ? parent_->lossyScale() : glm::vec3(1.0f);
        SetLocalScale({SafeDivide(worldScale.x, parentScale.x), SafeDivide(worldScale.y, parentScale.y),
                       SafeDivide(worldScale.z, parentScale.z)});
    }
    MarkDirty();
    gameObject_->RefreshActive();
}

bool Transform::ParentedSinceHush() const {
    for (const Transform* t = this; t != nullptr; t = t->parent_) {
        if (t->parentedAt_ > hushedParentings_) {
            hushedIn_ = 0;
            return true;
        }
    }
    hushedParentings_ = parentings_;
    return false;
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_ != nullptr) t = t->parent_;
    return *t;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children()[static_cast<std::size_t>(index)];
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (current != nullptr && !path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view head = path.substr(0, slash);
        const Transform* next = nullptr;
        for (const Transform* child : current->children()) {
            if (child->gameObject_->name() == head) {
                next = child;
                break;
            }
        }
        current = next;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return current == this ? nullptr : const_cast<Transform*>(current);
}

Transform::Siblings Transform::SiblingsHere() const {
    if (parent_ != nullptr) return {parent_->children_, parent_->childHoles_};
    Scene& scene = Scene::Current();
    return {scene.roots_, scene.rootHoles_};
}

void Transform::Renumber(const std::vector<Transform*>& list, std::size_t from) {
    for (std::size_t i = from; i < list.size(); ++i)
        if (list[i] != nullptr) list[i]->siblingAt_ = i;
}

void Transform::CloseUp(std::vector<Transform*>& list, std::size_t& holes) {
    std::size_t kept = 0;
    for (Transform* sibling : list) {
        if (sibling == nullptr) continue;
        sibling->siblingAt_ = kept;
        list[kept++] = sibling;
    }
    list.resize(kept);
    holes = 0;
}

int Transform::GetSiblingIndex() const {
    const Siblings siblings = SiblingsHere();
    if (siblings.holes != 0) CloseUp(siblings.list, siblings.holes);
    if (siblingAt_ < siblings.list.size() && siblings.list[siblingAt_] == this) return static_cast<int>(siblingAt_);
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    const Siblings siblings = SiblingsHere();
    std::vector<Transform*>& list = siblings.list;
    if (siblings.holes != 0) CloseUp(list, siblings.holes);
    std::erase(list, this);
    const int clamped = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + clamped, this);
    Renumber(list, 0);
}

void Transform::SetAsLastSibling() { SetSiblingIndex(static_cast<int>(SiblingsHere().list.size())); }

const glm::mat4& Transform::RecomputeWorld() const {
    // Whether local_'s first three columns are the ones the world matrix was
    // last worked out from.
    bool turnKept = !localDirty_;
    if (localDirty_) {
#if defined(__SSE2__)
        // x and y as one load, z as another, the last lane zero.
        std::int32_t zBits;
        std::memcpy(&zBits, &localPosition_.z, sizeof zBits);
        const __m128 position = _mm_castsi128_ps(_mm_unpacklo_epi64(
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&localPosition_.x)), _mm_cvtsi32_si128(zBits)));
        const bool finite = Finite(position);
        const __m128 moved = finite ? MovedFinite(position) : Moved(localPosition_);
        turnKept = !turnDirty_ && finite && MoveKeepsTurn(local_, moved);
        // The translation column is moved itself: ((0 + 0) + 0) + moved * 1.
        if (turnKept) {
            _mm_storeu_ps(&local_[3][0], moved);
        } else if (!rotationTurnDirty_ && finite && MoveKeepsTurn(local_, moved)) {
            // Scaled alone: a pulsing note keeps its columns before scaling.
            for (int column = 0; column < 3; ++column)
                _mm_storeu_ps(&local_[column][0],
                              _mm_mul_ps(_mm_loadu_ps(&unscaled_[column][0]), _mm_set1_ps(localScale_[column])));
            _mm_storeu_ps(&local_[3][0], moved);
        } else {
            if (rotationTurnDirty_) turn_ = glm::mat4_cast(localRotation_);
            rotationTurnDirty_ = false;
            LocalMatrix(moved, turn_, localScale_, unscaled_, local_);
        }
#else
        if (rotationTurnDirty_) turn_ = glm::mat4_cast(localRotation_);
        rotationTurnDirty_ = false;
        local_ = LocalMatrix(localPosition_, turn_, localScale_);
#endif
        localDirty_ = false;
        turnDirty_ = false;
    }
    bool worldTurnKept;
    if (parent_ == nullptr) {
        // A root's last column keeps its signs whenever its turn is kept, if it
        // was a root last time too (seen as zero, a stamp no parent has).
        worldTurnKept = turnKept && parentTurnSeen_ == 0;
        localToWorld_ = local_;
        parentTurnSeen_ = 0;
    } else {
        const glm::mat4& above = parent_->localToWorldMatrix();
        // Each column of the product comes from the same column of local_
        // alone, and the first three from the parent's first three and its
        // last column's signs: a parent that only moved leaves them.
        worldTurnKept = turnKept && parentTurnSeen_ == parent_->turnStamp_;
        if (worldTurnKept) {
            const glm::vec4 last = LastColumn(above, local_);
            worldTurnKept = SameTurnUnder(localToWorld_[3], last);
            localToWorld_[3] = last;
        } else {
            Product(above, local_, localToWorld_);
        }
        parentTurnSeen_ = parent_->turnStamp_;
        parent_->NoteCleaned(*this);
    }
    dirty_ = false;
    worldStamp_ = ++lastWorldStamp_;
    if (!worldTurnKept) turnStamp_ = worldStamp_;
    return localToWorld_;
}

glm::vec3 Transform::positionUnkept() const {
#if defined(__SSE2__)
    if (!dirty_) return glm::vec3(localToWorld_[3]);
    // local_'s last column as the working out would leave it: every way there
    // stores the moved position itself.
    glm::vec4 last;
    if (localDirty_) {
        const __m128 position = _mm_setr_ps(localPosition_.x, localPosition_.y, localPosition_.z, 0.0f);
        _mm_storeu_ps(&last[0], Finite(position) ? MovedFinite(position) : Moved(localPosition_));
    } else {
        last = local_[3];
    }
    if (parent_ == nullptr) return glm::vec3(last);
    const glm::mat4& above = parent_->localToWorldMatrix();
    glm::vec4 world;
    _mm_storeu_ps(&world[0], Column(_mm_loadu_ps(&above[0][0]), _mm_loadu_ps(&above[1][0]),
                                    _mm_loadu_ps(&above[2][0]), _mm_loadu_ps(&above[3][0]), last));
    return glm::vec3(world);
#else
    return position();
#endif
}

[[gnu::noinline]] const glm::mat4& Transform::worldToLocalMatrix() const {
    const glm::mat4& world = localToWorldMatrix();
    // Stamps start at one, so a fresh transform never takes the initial inverse.
    if (inverseStamp_ != worldStamp_) {
        Inverse(world, worldToLocal_);
        inverseStamp_ = worldStamp_;
    }
    return worldToLocal_;
}

glm::vec3 Transform::TransformPoint(const glm::vec3& point) const {
    return Apply(localToWorldMatrix(), point, 1.0f);
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& point) const {
    return Apply(worldToLocalMatrix(), point, 1.0f);
}

glm::vec3 Transform::TransformDirection(const glm::vec3& direction) const { return rotation() * direction; }

glm::vec3 Transform::InverseTransformDirection(const glm::vec3& direction) const {
    return glm::inverse(rotation()) * direction;
}

glm::vec3 Transform::TransformVector(const glm::vec3& vector) const {
    return Apply(localToWorldMatrix(), vector, 0.0f);
}

void Transform::Rotate(const glm::vec3& eulerDegrees) {
    SetLocalRotation(localRotation_ * EulerToQuat(eulerDegrees));
}

void Transform::LookAt(const glm::vec3& worldTarget, const glm::vec3& worldUp) {
    const glm::vec3 direction = worldTarget - position();
    if (glm::length(direction) < 1e-6f) return;
    const glm::vec3 forwardDir = glm::normalize(direction);
    // Looking straight along the up axis needs another up to stay defined.
    glm::vec3 upDir = worldUp;
    if (glm::length(glm::cross(upDir, forwardDir)) < 1e-5f) upDir = std::abs(forwardDir.z) < 0.9f ? kForward : kRight;
    SetRotation(glm::quatLookAtLH(forwardDir, upDir));
}

glm::quat Transform::EulerToQuat(const glm::vec3& degrees) {
    const glm::vec3 r = glm::radians(degrees);
    return glm::angleAxis(r.y, kUp) * glm::angleAxis(r.x, kRight) * glm::angleAxis(r.z, kForward);
}

glm::vec3 Transform::QuatToEuler(const glm::quat& rotation) {
    const glm::vec3 f = rotation * kForward;
    const glm::vec3 r = rotation * kRight;
    const glm::vec3 u = rotation * kUp;
    const float x = std::asin(std::clamp(-f.y, -1.0f, 1.0f));
    float y = 0.0f;
    float z = 0.0f;
    if (std::abs(f.y) < 0.99999f) {
        y = std::atan2(f.x, f.z);
        z = std::atan2(r.y, u.y);
    } else {
        // Looking straight up or down: roll folds into yaw.
        y = std::atan2(-r.z, r.x);
    }
    const glm::vec3 degrees = glm::degrees(glm::vec3(x, y, z));
    return {WrapDegrees(degrees.x), WrapDegrees(degrees.y), WrapDegrees(degrees.z)};
}

void Transform::MarkDirtyNow(Change change) {
    const std::uint8_t level = change == Change::Rotation ? 2 : 1;
    Transform* t = this;
    if (change == Change::Across) {
        // Few hear of it, so it may stay unread: the next change must still
        // get through, here and from above.
        if (parent_ != nullptr) parent_->NoteCleaned(*this);
        for (;;) {
            t->dirty_ = true;
            t->rearmed_ = true;
            if (t->TellsAcross()) acrossHook_(t->watchTag_);
            if (t->childrenMarked_ < level) break;
            // The one child that may need a mark, as a walk of all would find it.
            Transform* const child = const_cast<Transform*>(t->cleaned_);
            if (child == nullptr) return;
            t->childrenMarked_ = level;
            // A child marked across would name itself here again at once, so it
            // stays the one to look at next.
            if (child->MarkedFor(change)) {
                t->cleaned_ = nullptr;
                return;
            }
            t = child;
        }
    } else {
        for (;;) {
            t->dirty_ = true;
            if (change == Change::Rotation) t->rotationDirty_ = true;
            t->rearmed_ = false;
            // Only a clean placement gets this far, or one moved across alone: a
            // watcher that read it since the last word hears of this change too.
            if (t->watchTag_ != 0 && placementHook_ != nullptr) placementHook_(t->watchTag_);
            // Most children of a moving object wait unread, marked already.
            if (t->childrenMarked_ < level) break;
            Transform* const child = const_cast<Transform*>(t->cleaned_);
            if (child == nullptr) return;
            t->cleaned_ = nullptr;
            t->childrenMarked_ = level;
            if (child->MarkedFor(change)) return;
            t = child;
        }
    }
    t->cleaned_ = nullptr;
    // Set first: a child moved across tells of itself meanwhile.
    t->childrenMarked_ = level;
    for (Transform* child : t->children_)
        if (child != nullptr && !child->MarkedFor(change)) child->MarkDirtyNow(change);
}

void Transform::Detach() {
    if (parent_ != nullptr && parent_->cleaned_ == this) parent_->cleaned_ = nullptr;
    const Siblings siblings = SiblingsHere();
    std::vector<Transform*>& list = siblings.list;
    std::size_t at = siblingAt_;
    if (at >= list.size() || list[at] != this) at = static_cast<std::size_t>(std::find(list.begin(), list.end(), this) - list.begin());
    if (at + 1 == list.size()) {
        list.pop_back();
        while (!list.empty() && list.back() == nullptr) {
            list.pop_back();
            --siblings.holes;
        }
    } else if (at < list.size()) {
        if (list.size() <= kShortList) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
            Renumber(list, at);
        } else {
            list[at] = nullptr;
            if (++siblings.holes * 4 > list.size()) CloseUp(list, siblings.holes);
        }
    }
    parent_ = nullptr;
    parentedAt_ = ++parentings_;
    MarkDirty();
}

void Transform::AttachTo(Transform* parent, int index) {
    parent_ = parent;
    parentedAt_ = ++parentings_;
    const Siblings siblings = SiblingsHere();
    std::vector<Transform*>& list = siblings.list;
    if (index < 0) {
        siblingAt_ = list.size();
        list.push_back(this);
    } else {
        if (siblings.holes != 0) CloseUp(list, siblings.holes);
        const std::size_t at = std::min(static_cast<std::size_t>(index), list.size());
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), this);
        Renumber(list, at);
    }
    MarkDirty();
}

}  // namespace engine
