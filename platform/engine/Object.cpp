#include "platform/engine/Object.h"

#include "platform/engine/Scene.h"

#include <vector>

namespace engine {

using Slot = Object::Slot;

// Slot 0 is never handed out, so a default Handle never matches anything.
struct SlotTable {
    std::vector<Slot> slots = std::vector<Slot>(1);
    std::vector<std::uint32_t> freeSlots;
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

SlotTable& Table() {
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
    table.freeSlots.push_back(slot_);
    --table.live;
}

void Object::Register() {
    TouchActivity();
    ++births_;
    SlotTable& table = Table();
    instanceId_ = table.nextInstanceId++;
    if (table.freeSlots.empty()) {
        slot_ = static_cast<std::uint32_t>(table.slots.size());
        table.slots.push_back(Slot{});
        table.Publish();
    } else {
        slot_ = table.freeSlots.back();
        table.freeSlots.pop_back();
    }
    Slot& slot = table.slots[slot_];
    slot.object = this;
    generation_ = slot.generation;
    ++table.live;
}

std::size_t Object::LiveCount() { return Table().live; }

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
