#pragma once
// Base of everything that lives in the scene (game objects and components):
// a name, a unique id, and a slot in the handle table so that a Handle<T>
// can tell a live object from a dead one without ever dangling.
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>

namespace engine {

class Object {
public:
    virtual ~Object();
    Object& operator=(const Object&) = delete;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    std::uint64_t InstanceId() const { return instanceId_; }

    // Deferred to the end of the frame: a component is removed, a game object
    // goes with its children. Null and repeated calls are harmless.
    static void Destroy(Object* object);
    static void DestroyImmediate(Object* object);

    // True between Destroy() and the end of the frame.
    bool destroyPending() const { return destroyPending_; }

    // Handle table: Handle<T> keeps (slot, generation) and asks here.
    struct Slot {
        Object* object = nullptr;
        std::uint32_t generation = 1;
    };
    std::uint32_t slot() const { return slot_; }
    std::uint32_t generation() const { return generation_; }
    // Inline: handles are read hundreds of times a frame.
    static Object* FromSlot(std::uint32_t slot, std::uint32_t generation) {
        if (slot == 0 || slot >= slotCount_) return nullptr;
        const Slot& entry = slots_[slot];
        return entry.generation == generation ? entry.object : nullptr;
    }
    // Live objects in the table (leak checks in tests).
    static std::size_t LiveCount();

    // Game objects and components come and go by the thousand (screens,
    // pool copies, a scene's teardown): their memory is kept in lists by
    // size and handed out again, not returned to the system, a few
    // instructions where the system's allocator takes a hundred or more.
    // Sanitized builds use the system's, which sees every misuse.
    static void* operator new(std::size_t size) { return TakeBlock(size); }
    static void operator delete(void* block, std::size_t size) noexcept { GiveBlock(block, size); }
    static void* operator new(std::size_t size, std::align_val_t align) { return ::operator new(size, align); }
    static void operator delete(void* block, std::size_t /*size*/, std::align_val_t align) noexcept {
        ::operator delete(block, align);
    }
    // The same lists, for the small arrays objects keep of their parts.
    // Blocks are aligned as the system's allocator aligns.
    static void* TakeBlock(std::size_t size);
    static void GiveBlock(void* block, std::size_t size) noexcept;

    // Moves on whenever an object is made or destroyed, or what is active,
    // enabled or on which layer changes: caches of what takes part in the
    // scene compare it instead of asking every object again.
    static std::uint64_t activityStamp() { return activityStamp_; }
    static void TouchActivity() { ++activityStamp_; }
    // Moves on only when an object is destroyed, the one way a handle goes
    // null: watchers of handles look again only then.
    static std::uint64_t deaths() { return deaths_; }
    // Moves on whenever an object is made (a component or game object, a
    // copy too): a teardown looks again for what its callbacks added only then.
    static std::uint64_t births() { return births_; }

protected:
    Object();
    explicit Object(std::string name);
    // A copy is a new object: new id and slot, same name.
    Object(const Object& other);

    // Tears the object down now. Objects the scene does not own have nothing to do.
    virtual void DestroyNow() {}

    // Takes another object's name, written into this one's own room.
    void CopyName(const Object& other) { name_ = other.name_; }

private:
    friend class Scene;
    friend struct SlotTable;
    void Register();

    // The table's storage as it now stands; emptied when the table goes.
    static inline const Slot* slots_ = nullptr;
    static inline std::size_t slotCount_ = 0;

    static inline std::uint64_t activityStamp_ = 1;
    static inline std::uint64_t deaths_ = 0;
    static inline std::uint64_t births_ = 0;

    std::string name_;
    std::uint64_t instanceId_ = 0;
    std::uint32_t slot_ = 0;
    std::uint32_t generation_ = 0;
    bool destroyPending_ = false;
};

// Lends an object's containers the lists objects take their memory from:
// main thread only, as the objects themselves.
template <class T>
struct BlockAllocator {
    using value_type = T;
    BlockAllocator() = default;
    template <class U>
    BlockAllocator(const BlockAllocator<U>& /*other*/) noexcept {}
    T* allocate(std::size_t count) { return static_cast<T*>(Object::TakeBlock(count * sizeof(T))); }
    void deallocate(T* block, std::size_t count) noexcept { Object::GiveBlock(block, count * sizeof(T)); }
    friend bool operator==(const BlockAllocator& /*a*/, const BlockAllocator& /*b*/) { return true; }
};

}  // namespace engine
