#include "platform/engine/Object.h"

#include "platform/engine/Sanitized.h"
#include "platform/engine/Scene.h"

#include <memory>
#include <vector>

namespace engine {

using Slot = Object::Slot;

// Slot 0 is never handed out, so a default Handle never matches anything.
struct SlotTable {
    std::vector<Slot> slots = std::vector<Slot>(1);
    // The first freeCount are the slots free for reuse, in room for every
    // slot there is (see Register): a slot given back is written in place,
    // with no growing to allow for where objects are destroyed.
    std::unique_ptr<std::uint32_t[]> freeSlots;
    std::size_t freeCount = 0;
    std::size_t freeRoom = 0;
    std::uint64_t nextInstanceId = 1;
    std::size_t live = 0;

    SlotTable() { Publish(); }
    ~SlotTable() {
        Object::slots_ = nullptr;
        Object::slotCount_ = 0;
    }
    void Publish() const {
        Object::slots_ = slots.data();
        Object::slotCount_ = slots.size();
    }
};

namespace {

// Inline: every object made or destroyed asks, by the thousand as pools
// fill and a scene goes.
[[gnu::always_inline]] inline SlotTable& Table() {
    static SlotTable table;
    return table;
}

}  // namespace

Object::Object() { Register(); }

Object::Object(std::string name) : name_(std::move(name)) { Register(); }

Object::Object(const Object& other) : name_(other.name_) { Register(); }

Object::~Object() {
    TouchActivity();
    ++deaths_;
    SlotTable& table = Table();
    Slot& slot = table.slots[slot_];
    slot.object = nullptr;
    ++slot.generation;  // every handle to this slot goes stale
    table.freeSlots[table.freeCount++] = slot_;
    --table.live;
}

void Object::Register() {
    TouchActivity();
    ++births_;
    SlotTable& table = Table();
    instanceId_ = table.nextInstanceId++;
    if (table.freeCount == 0) {
        slot_ = static_cast<std::uint32_t>(table.slots.size());
        table.slots.push_back(Slot{});
        // Room for every slot to come back, made while none is free, so
        // nothing is copied: a scene torn down frees them by the thousand.
        if (table.freeRoom < table.slots.capacity()) {
            table.freeRoom = table.slots.capacity();
            table.freeSlots = std::make_unique_for_overwrite<std::uint32_t[]>(table.freeRoom);
        }
        table.Publish();
    } else {
        slot_ = table.freeSlots[--table.freeCount];
    }
    Slot& slot = table.slots[slot_];
    slot.object = this;
    generation_ = slot.generation;
    ++table.live;
}

std::size_t Object::LiveCount() { return Table().live; }

namespace {

constexpr bool kSystemMemory = kSanitized;

constexpr std::size_t kGrain = 16;
// Larger objects are few and go to the system.
constexpr std::size_t kLargest = 2048;
// Each large request makes the system's allocator first sweep its lists of
// small freed blocks: chunks twice the old size halve those requests, and
// stay below the size it would map pages apart for.
constexpr std::size_t kChunk = 120 * 1024;

struct FreeBlock {
    FreeBlock* next;
};

// Plain data without a destructor, set before any code runs: objects freed
// at exit, after the other statics are gone, still find it. Each chunk
// starts with a link to the one before, so that all stay reachable.
struct Blocks {
    FreeBlock* free[kLargest / kGrain + 1];
    FreeBlock* chunks;
    char* at;
    std::size_t left;
};
constinit Blocks blocks{};

std::size_t ClassOf(std::size_t size) { return (size + kGrain - 1) / kGrain; }

}  // namespace

void* Object::TakeBlock(std::size_t size) {
    if (kSystemMemory || size > kLargest) return ::operator new(size);
    const std::size_t index = ClassOf(size);
    if (FreeBlock* block = blocks.free[index]) {
        blocks.free[index] = block->next;
        return block;
    }
    const std::size_t bytes = index * kGrain;
    if (blocks.left < bytes) {
        auto* chunk = static_cast<FreeBlock*>(::operator new(kChunk));
        chunk->next = blocks.chunks;
        blocks.chunks = chunk;
        blocks.at = reinterpret_cast<char*>(chunk) + kGrain;
        blocks.left = kChunk - kGrain;
    }
    void* block = blocks.at;
    blocks.at += bytes;
    blocks.left -= bytes;
    return block;
}

void Object::GiveBlock(void* block, std::size_t size) noexcept {
    if (block == nullptr) return;
    if (kSystemMemory || size > kLargest) {
        ::operator delete(block);
        return;
    }
    auto* freed = static_cast<FreeBlock*>(block);
    const std::size_t index = ClassOf(size);
    freed->next = blocks.free[index];
    blocks.free[index] = freed;
}

void Object::Destroy(Object* object) {
    if (object == nullptr || object->destroyPending_) return;
    object->destroyPending_ = true;
    Scene::Current().QueueDestroy(object);
}

void Object::DestroyImmediate(Object* object) {
    if (object == nullptr) return;
    object->DestroyNow();
}

}  // namespace engine
