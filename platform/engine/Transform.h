#pragma once
// Position, rotation and scale of a GameObject in a parent/child tree.
// Axes: +X right, +Y up, +Z forward (the road runs along +Z, lanes on X).
// Rotations are glm's usual ones, so yawing +90 degrees turns forward into
// right and a positive pitch tips forward downwards, as in common engines;
// Euler angles are degrees applied Z, then X, then Y.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject& owner) : gameObject_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *gameObject_; }

    const glm::vec3& localPosition() const { return localPosition_; }
    void SetLocalPosition(const glm::vec3& position);
    const glm::quat& localRotation() const { return localRotation_; }
    void SetLocalRotation(const glm::quat& rotation);
    glm::vec3 localEulerAngles() const;
    void SetLocalEulerAngles(const glm::vec3& degrees);
    const glm::vec3& localScale() const { return localScale_; }
    void SetLocalScale(const glm::vec3& scale);

    glm::vec3 position() const { return glm::vec3(localToWorldMatrix()[3]); }
    // position()'s bits, worked out without keeping a world matrix while this
    // one waits dirty: for a child read seldom under a parent that moves.
    glm::vec3 positionUnkept() const;
    void SetPosition(const glm::vec3& position);
    glm::quat rotation() const;
    void SetRotation(const glm::quat& rotation);
    glm::vec3 eulerAngles() const;
    void SetEulerAngles(const glm::vec3& degrees);
    // World scale, exact only without skew from rotated non-uniform parents.
    glm::vec3 lossyScale() const;

    glm::vec3 forward() const;
    glm::vec3 right() const;
    glm::vec3 up() const;

    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform* parent() const { return parent_; }
    Transform& root();
    int childCount() const { return static_cast<int>(children_.size() - childHoles_); }
    // Null when out of range.
    Transform* GetChild(int index) const;
    // Direct child by name; "a/b" walks down a path.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& ancestor) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();

    // Inline while clean: transforms are asked for their placement far more
    // often than they move.
    const glm::mat4& localToWorldMatrix() const {
        if (!dirty_) return localToWorld_;
        return RecomputeWorld();
    }
    // Moves on whenever the world matrix is worked out anew, and never
    // repeats: what is derived from the matrix is kept while it stays.
    std::uint64_t worldStamp() const {
        (void)localToWorldMatrix();
        return worldStamp_;
    }
    // Stays while the world matrix's first three columns do.
    std::uint64_t turnStamp() const { return (void)localToWorldMatrix(), turnStamp_; }
    const glm::mat4& worldToLocalMatrix() const;
    glm::vec3 TransformPoint(const glm::vec3& point) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& point) const;
    glm::vec3 TransformDirection(const glm::vec3& direction) const;
    glm::vec3 InverseTransformDirection(const glm::vec3& direction) const;
    glm::vec3 TransformVector(const glm::vec3& vector) const;

    void Translate(const glm::vec3& delta) { SetPosition(position() + delta); }
    void Rotate(const glm::vec3& eulerDegrees);
    void LookAt(const glm::vec3& worldTarget, const glm::vec3& worldUp = glm::vec3(0, 1, 0));

    // Euler helpers in the engine's Z-X-Y order, degrees in [0, 360).
    static glm::quat EulerToQuat(const glm::vec3& degrees);
    static glm::vec3 QuatToEuler(const glm::quat& rotation);

    const std::vector<Transform*>& children() const {
        if (childHoles_ != 0) CloseUp(children_, childHoles_);
        return children_;
    }

    // Whoever keeps something worked out from a world placement tags the
    // transform and hears the tag each time that placement may change: this
    // transform or one above it moved, turned, scaled or was parented anew.
    // A move that leaves the world matrix's row along the road (z) as it was,
    // but for zeros' signs, is told to the across hook instead: the physics
    // world keeps collider reaches along the road, and tiles slide across and
    // up, but the trigger pass keeps its triggers' place across and up too.
    using PlacementHook = void (*)(std::uint32_t tag);
    // Moves on whenever any transform gets a new parent or loses one: what
    // is worked out from who hangs under whom holds while it stays.
    static std::uint64_t parentings() { return parentings_; }
    static void SetPlacementHook(PlacementHook hook) { placementHook_ = hook; }
    static void SetAcrossHook(PlacementHook hook) { acrossHook_ = hook; }
    void SetWatchTag(std::uint32_t tag) const {
        watchTag_ = tag;
        hushedIn_ = 0;
    }
    std::uint32_t watchTag() const { return watchTag_; }
    // The watcher needs no word of this transform's moves across until it
    // calls WakeAcross or this transform or one above it gets a new parent
    // or loses one: most tiles slide with only still solid colliders on
    // them, while pools parent other objects anew every frame.
    void HushAcross() const {
        hushedIn_ = acrossRound_;
        hushedParentings_ = parentings_;
    }
    // Or until this is called, for this transform alone.
    void HearAcross() const { hushedIn_ = 0; }
    static void WakeAcross() { ++acrossRound_; }

private:
    friend class GameObject;
    friend class Scene;

    // Position and scale leave the world rotation as it is; a move across
    // leaves the world row along the road too.
    enum class Change { Placement, Rotation, Across };
    // Already marked for such a change: nothing below needs a word either.
    bool MarkedFor(Change change) const {
        return dirty_ && !rearmed_ && (rotationDirty_ || change != Change::Rotation);
    }
    // Whether the new local position leaves the world row along the road as
    // the last working out left it.
    bool KeepsRowAlong() const;
    void MarkDirty(Change change = Change::Rotation) {
        if (!MarkedFor(change)) MarkDirtyNow(change);
    }
    void MarkDirtyNow(Change change);
    bool TellsAcross() const {
        return watchTag_ != 0 && acrossHook_ != nullptr &&
               (hushedIn_ != acrossRound_ || (hushedParentings_ != parentings_ && ParentedSinceHush()));
    }
    // Whether this transform or one above it got a new parent or lost one
    // since the hush; if none did, the hush holds as if made now.
    bool ParentedSinceHush() const;
    // After a new local position: marks it as a move across or a placement.
    void MarkMoved();
    // A child was worked out clean again (or its rotation was): the next mark
    // looks at it alone, or at every child once a second one was.
    // Kept even while nothing is known marked, where it means nothing.
    void NoteCleaned(const Transform& child) const {
        const Transform* const before = cleaned_;
        cleaned_ = &child;
        if (before != nullptr && before != &child) childrenMarked_ = 0;
    }
    const glm::mat4& RecomputeWorld() const;
    void Detach();
    void AttachTo(Transform* parent, int index);
    // A list of siblings: a parent's children or the scene's roots. One that
    // leaves a long list leaves a null behind, closed up when read or once
    // a quarter of the list is holes: a pool's holder of a thousand children
    // gives one up many times a frame, and order must stay.
    struct Siblings {
        std::vector<Transform*>& list;
        std::size_t& holes;
    };
    Siblings SiblingsHere() const;
    // Takes the holes out in order and tells everyone left its place.
    static void CloseUp(std::vector<Transform*>& list, std::size_t& holes);
    static void Renumber(const std::vector<Transform*>& list, std::size_t from);

    GameObject* gameObject_;
    Transform* parent_ = nullptr;
    // May hold nulls (childHoles_ of them) until children() is read.
    mutable std::vector<Transform*> children_;
    mutable std::size_t childHoles_ = 0;
    // This transform's place in its list of siblings, holes counted.
    std::size_t siblingAt_ = 0;
    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
    mutable glm::mat4 localToWorld_{1.0f};
    // The local matrix, kept while the local placement stays: under a moving
    // parent (the ball's body) children are worked out every frame anew.
    mutable glm::mat4 local_{1.0f};
    mutable bool localDirty_ = true;
    // The rotation or scale changed since local_ was built; a move alone
    // leaves its first three columns as they are but for zeros' signs.
    mutable bool turnDirty_ = true;
    // The local rotation as a matrix, kept while it stays.
    mutable glm::mat4 turn_{1.0f};
    // local_'s first three columns before scaling, as last worked out with
    // the turn anew: kept while the turn and local_'s last column's signs stay.
    mutable glm::vec4 unscaled_[3]{};
    mutable bool rotationTurnDirty_ = true;
    // A dirty transform has only dirty descendants, so marking stops early.
    mutable bool dirty_ = true;
    // Dirty after moves across alone, which nobody heard of: the next change
    // is marked as on a clean transform, and its parent looks at it again.
    mutable bool rearmed_ = false;
    // How far every child but cleaned_ is known marked already: 0 not known,
    // 1 for a placement change, 2 for a turn too. A moving tile's children
    // wait unread, and each move would otherwise look at every one of them;
    // the ball's body moves each frame with one of its many children read
    // in between, which alone needs a look then.
    mutable std::uint8_t childrenMarked_ = 0;
    // Meant only while childrenMarked_ is not 0; always a child or null.
    mutable const Transform* cleaned_ = nullptr;
    // The world rotation, kept apart from the matrix: directions are asked
    // for far more often than the transforms above them turn. Dirty the same way.
    mutable glm::quat rotation_{1.0f, 0.0f, 0.0f, 0.0f};
    mutable bool rotationDirty_ = true;
    mutable std::uint64_t worldStamp_ = 0;
    static inline std::uint64_t lastWorldStamp_ = 0;
    // The stamp of the last working out that may have changed the world
    // matrix's first three columns, or its last column's signs: while a
    // parent's stays, a child that did not turn needs only its last column.
    mutable std::uint64_t turnStamp_ = 0;
    // The parent's turnStamp_ the world matrix was last worked out from.
    mutable std::uint64_t parentTurnSeen_ = 0;
    // The inverse of the world matrix of that stamp: children placed in world
    // space ask their parent for it again and again while it stays.
    mutable glm::mat4 worldToLocal_{1.0f};
    mutable std::uint64_t inverseStamp_ = 0;
    // Zero while nobody watches.
    mutable std::uint32_t watchTag_ = 0;
    // The round HushAcross was last called in; rounds start at one.
    mutable std::uint64_t hushedIn_ = 0;
    // parentings() then, or as last seen to hold since.
    mutable std::uint64_t hushedParentings_ = 0;
    // parentings() when this transform last got a new parent or lost one.
    std::uint64_t parentedAt_ = 0;
    static inline std::uint64_t acrossRound_ = 1;
    static inline PlacementHook placementHook_ = nullptr;
    static inline PlacementHook acrossHook_ = nullptr;
    static inline std::uint64_t parentings_ = 0;
};

}  // namespace engine
