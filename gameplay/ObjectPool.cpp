/*
 * Hands out copies of template objects and takes them back for reuse. Free copies wait in one
 * queue per template, keyed by the template's instance id, while copies in use are recorded in a
 * table indexed by object slot. The Spawn variants go through Take, which pulls from the queue or
 * instantiates, then through Place; Recycle uses the record to find the queue to return to.
 * Records hold a raw pointer to their pool, so ForgetPool has to run before a pool is erased.
 */
#include "gameplay/ObjectPool.h"

#include "devtools/DebugMode.h"
#include "platform/engine/Log.h"
#include "platform/engine/SameBits.h"
#include "platform/engine/StaticReset.h"

#include <algorithm>
#include <exception>

namespace {
const engine::StaticReset::Entry resetStatics{&ObjectPool::ResetStatics};
const glm::quat Unturned(1.0f, 0.0f, 0.0f, 0.0f);
}  // namespace

// Drops the handle and the count but destroys no objects.
void ObjectPool::ResetStatics() {
    live.Reset();
    instantiateCount = 0;
}

// A pool already in the scene is preferred, so a holder is made only when the search finds none.
ObjectPool* ObjectPool::FindOrMake() {
    if (ObjectPool* found = engine::GameObject::FindObjectOfType<ObjectPool>()) {
        live = found;
        return found;
    }
    engine::GameObject* holder = engine::GameObject::Create("ObjectPool");
    live = holder->AddComponent<ObjectPool>();
    return live.Get();
}

void ObjectPool::OnCreated() {
    live = this;
    if (startupPoolMode == StartupPoolMode::OnCreate) CreateStartupPools();
}

void ObjectPool::OnFirstFrame() {
    if (startupPoolMode == StartupPoolMode::OnFirstFrame) CreateStartupPools();
}

// The flag goes up before the loop and stays up, so a second call for the same pool does nothing.
// The copies start switched off.
void ObjectPool::CreateStartupPools() {
    ObjectPool* pool = instance();
    if (pool->startupPoolsCreated) return;
    pool->startupPoolsCreated = true;
    for (const StartupPool& entry : pool->startupPools) CreatePool(entry.template_.Get(), entry.size, false);
}

engine::GameObject* ObjectPool::Instantiate(engine::GameObject& template_, engine::Transform* parent) {
    ++instantiateCount;
    return engine::GameObject::Instantiate(template_, parent);
}

// Registers the template and fills its queue. A template that already has a pool is left as it is,
// whatever the size asked for; Reserve is the call that enlarges it.
void ObjectPool::CreatePool(engine::GameObject* template_, int initialPoolSize, bool isActive) {
    if (template_ == nullptr) return;
    ObjectPool* self = instance();
    if (self->pooledObjects.count(template_->InstanceId()) != 0) return;
    Pool& pool = self->pooledObjects[template_->InstanceId()];
    pool.template_ = template_;
    pool.name = template_->name();
    TopUp(template_, initialPoolSize, false, isActive, initialPoolSize);
}

// The total covers copies in use as well as free ones: with 4 free and 3 in use, a total of 10
// makes 3 more. A template without a pool is ignored.
void ObjectPool::Reserve(engine::GameObject* template_, int total) {
    TopUp(template_, total, true, std::nullopt, total);
}

// Makes copies until total is held or budget copies are made, whichever comes first, and returns
// the number made. With 2 held, a total of 10 and a budget of 3, it makes 3 and a later call goes
// on from 5. It returns 0 when the pool is full enough or the template has none.
int ObjectPool::TopUp(engine::GameObject* template_, int total, bool countSpawned, std::optional<bool> isActive,
                      int budget) {
    if (template_ == nullptr) return 0;
    ObjectPool* self = instance();
    const auto found = self->pooledObjects.find(template_->InstanceId());
    if (found == self->pooledObjects.end()) return 0;
    Pool& pool = found->second;
    // Without an explicit choice, new copies follow the on or off state of the front free one; an
    // empty queue means off.
    const bool active =
        isActive.value_or(!pool.free.empty() && pool.free.front() && pool.free.front()->activeSelf());
    int held = static_cast<int>(pool.free.size()) + (countSpawned ? CountSpawned(template_) : 0);
    int made = 0;
    // A copy is placed under the pool while it is still off, before its
    // components wake: parented later, its whole live tree would be walked
    // again. Under a pool that is off itself it wakes as a root, as before.
    engine::Transform* holder = self->gameObject().activeInHierarchy() ? &self->transform() : nullptr;
    for (; held < total && made < budget; ++held, ++made) {
        engine::GameObject* copy = Instantiate(*template_, holder);
        // Still needed when holder is null, since the copy was then made as a root.
        copy->transform().SetParent(&self->transform(), false);
        copy->SetActive(active);
        pool.free.push_back(copy);
    }
    return made;
}

// The queue is a ring. Growing to 16 places, or to twice the size, copies the items in queue
// order, so the front lands at index 0 and head_ has to restart there.
void ObjectPool::FreeList::Grow() {
    std::vector<engine::Handle<engine::GameObject>> grown(items_.empty() ? 16 : items_.size() * 2);
    for (std::size_t i = 0; i < count_; ++i) grown[i] = (*this)[i];
    items_ = std::move(grown);
    head_ = 0;
}

// Queue entries are handles and can outlast their objects, so dead ones and those about to be
// destroyed are thrown out on the way. Null means that the queue held nothing usable.
engine::GameObject* ObjectPool::TakeFree(Pool& pool) {
    while (!pool.free.empty()) {
        engine::GameObject* candidate = pool.free.front().Get();
        pool.free.pop_front();
        if (candidate != nullptr && !candidate->destroyPending()) return candidate;
    }
    return nullptr;
}

// Undoes what the last use left on the object. Switching on comes last, so that components wake
// with their parent and placement already set.
void ObjectPool::Place(engine::GameObject& obj, engine::Transform* parent, const glm::vec3& position,
                       const glm::quat& rotation, bool switchOn) {
    engine::Transform& placed = obj.transform();
    placed.SetParent(parent, false);
    // Most come back as they left: a value already held is not written again.
    if (!engine::SameBits(placed.localPosition(), position)) placed.SetLocalPosition(position);
    if (!engine::SameBits(rotation, Unturned) || !engine::SameBits(placed.localRotation(), Unturned)) placed.SetLocalRotation(rotation);
    if (!engine::SameBits(placed.localScale(), glm::vec3(1.0f))) placed.SetLocalScale(glm::vec3(1.0f));
    if (switchOn) obj.SetActive(true);
}

// The common path behind the Spawn variants; a missing pool or an empty queue leads to a new
// instance. With offOnly, an object that is still switched on is left as a root instead of going
// under parent, so the caller must check for that.
engine::GameObject* ObjectPool::Take(engine::GameObject* template_, engine::Transform* parent,
                                     const glm::vec3& position, const glm::quat& rotation, bool switchOn,
                                     bool offOnly) {
    if (template_ == nullptr) return nullptr;
    ObjectPool* self = instance();
    const auto found = self->pooledObjects.find(template_->InstanceId());
    engine::GameObject* obj = found == self->pooledObjects.end() ? nullptr : TakeFree(found->second);
    if (obj == nullptr) {
        if (DebugMode::isDebugMode) engine::Log::Warning("ObjectPool", "Instantiate: " + template_->name());
        obj = Instantiate(*template_);
    }
    Place(*obj, offOnly && obj->activeSelf() ? nullptr : parent, position, rotation, switchOn);
    // Unregistered templates hand out plain copies that recycling destroys.
    if (found != self->pooledObjects.end()) self->RecordSpawned(*obj, template_->InstanceId(), found->second);
    return obj;
}

void ObjectPool::RecordSpawned(engine::GameObject& obj, std::uint64_t templateId, Pool& pool) {
    const std::size_t slot = obj.slot();
    // Grown out of line, so that the record itself is written in place.
    if (slot >= spawnedBySlot.size()) [[unlikely]]
        [](std::vector<Spawned>& list, std::size_t size) __attribute__((noinline)) { list.resize(size); }(
            spawnedBySlot, slot + 1);
    // The slot may still hold the record of an earlier object, which is simply replaced.
    spawnedBySlot[slot] = Spawned{&obj, templateId, obj.InstanceId(), true, &pool};
}

// Clears only the pointer. The template id stays in the record, so Recycle can still look the pool
// up.
void ObjectPool::ForgetPool(std::uint64_t templateId) {
    for (Spawned& entry : spawnedBySlot) {
        if (entry.templateId == templateId) entry.pool = nullptr;
    }
}

// Null means that the object was not handed out through a registered pool, or has been recycled
// since.
ObjectPool::Spawned* ObjectPool::SpawnedEntry(const engine::GameObject& obj) {
    const std::size_t slot = obj.slot();
    if (slot >= spawnedBySlot.size()) return nullptr;
    Spawned& entry = spawnedBySlot[slot];
    // A slot taken over by a newer object leaves the old entry reading null.
    return entry.held && entry.object.Get() == &obj ? &entry : nullptr;
}

engine::GameObject* ObjectPool::Spawn(engine::GameObject* template_, engine::Transform* parent,
                                      const glm::vec3& position, const glm::quat& rotation) {
    return Take(template_, parent, position, rotation, true);
}

// The object keeps the on or off state it has, and the caller switches it on when it is ready.
engine::GameObject* ObjectPool::SpawnHeld(engine::GameObject* template_, engine::Transform* parent) {
    return Take(template_, parent, glm::vec3(0.0f), glm::quat(1, 0, 0, 0), false);
}

engine::GameObject* ObjectPool::SpawnHeldUnder(engine::GameObject* template_, engine::Transform& parent) {
    return Take(template_, &parent, glm::vec3(0.0f), glm::quat(1, 0, 0, 0), false, true);
}

engine::GameObject* ObjectPool::Spawn(engine::GameObject* template_, engine::Transform* parent,
                                      const glm::vec3& position) {
    return Spawn(template_, parent, position, glm::quat(1, 0, 0, 0));
}

engine::GameObject* ObjectPool::Spawn(engine::GameObject* template_, const glm::vec3& position,
                                      const glm::quat& rotation) {
    return Spawn(template_, nullptr, position, rotation);
}

engine::GameObject* ObjectPool::Spawn(engine::GameObject* template_, engine::Transform* parent) {
    return Spawn(template_, parent, glm::vec3(0.0f), glm::quat(1, 0, 0, 0));
}

// Returns an object to its queue, or destroys it when it has no record. The record is cleared on
// return, so recycling the same object twice destroys it; TakeFree then skips the entry left in
// the queue.
void ObjectPool::Recycle(engine::GameObject* obj) {
    if (obj == nullptr) return;
    ObjectPool* self = instance();
    Spawned* found = self->SpawnedEntry(*obj);
    obj->transform().SetParent(&self->transform(), false);
    if (found == nullptr) {
        engine::Object::Destroy(obj);
        return;
    }
    Pool* pool = found->pool;
    // ForgetPool may have cleared the pointer, so the template id decides whether a pool exists.
    if (pool == nullptr) {
        const auto kept = self->pooledObjects.find(found->templateId);
        if (kept != self->pooledObjects.end()) pool = &kept->second;
    }
    // With no pool left the object is only parked under this transform and switched off.
    if (pool != nullptr) pool->free.push_back(obj);
    *found = Spawned{};
    // Done after the bookkeeping, so handlers that run on the switch-off find the object no longer
    // marked as spawned.
    obj->SetActive(false);
}

void ObjectPool::RecycleMany(const std::vector<engine::Handle<engine::GameObject>>& objects) {
    for (const auto& handle : objects) Recycle(handle.Get());
}

// Returns copies of the records, so callers can recycle or destroy while they walk the list. A
// templateId of 0 selects all templates. Sorting by instance id keeps the order independent of
// which slots the objects landed in.
std::vector<ObjectPool::Spawned> ObjectPool::SpawnedInOrder(std::uint64_t templateId) const {
    std::vector<Spawned> list;
    for (const Spawned& entry : spawnedBySlot) {
        if (!entry.held || !entry.object) continue;
        if (templateId == 0 || entry.templateId == templateId) list.push_back(entry);
    }
    std::sort(list.begin(), list.end(), [](const Spawned& a, const Spawned& b) { return a.id < b.id; });
    return list;
}

void ObjectPool::RecycleAll(engine::GameObject* template_) {
    if (template_ == nullptr) return;
    std::vector<engine::Handle<engine::GameObject>> tempList;
    for (const Spawned& spawned : instance()->SpawnedInOrder(template_->InstanceId())) tempList.push_back(spawned.object);
    RecycleMany(tempList);
}

void ObjectPool::RecycleAll() {
    std::vector<engine::Handle<engine::GameObject>> tempList;
    for (const Spawned& spawned : instance()->SpawnedInOrder(0)) tempList.push_back(spawned.object);
    RecycleMany(tempList);
    // Also drops records whose objects died without being recycled, which the list above left out.
    instance()->spawnedBySlot.clear();
}

bool ObjectPool::IsSpawned(const engine::GameObject* obj) {
    return obj != nullptr && instance()->SpawnedEntry(*obj) != nullptr;
}

bool ObjectPool::IsRegistered(const engine::GameObject* template_) {
    return template_ != nullptr && instance()->pooledObjects.count(template_->InstanceId()) != 0;
}

// Counts live objects only, whereas CountAllPooled also counts queue entries whose objects have
// died.
int ObjectPool::CountPooled(const engine::GameObject* template_) {
    return static_cast<int>(GetPooled(template_).size());
}

// Walks the whole slot table, so the cost grows with the highest slot recorded and not with the
// size of one pool.
int ObjectPool::CountSpawned(const engine::GameObject* template_) {
    if (template_ == nullptr) return 0;
    const std::uint64_t key = template_->InstanceId();
    const auto& entries = instance()->spawnedBySlot;
    return static_cast<int>(std::count_if(entries.begin(), entries.end(), [key](const Spawned& entry) {
        return entry.held && entry.templateId == key && entry.object.Get();
    }));
}

int ObjectPool::CountAllPooled() {
    int count = 0;
    for (const auto& [id, pool] : instance()->pooledObjects) count += static_cast<int>(pool.free.size());
    return count;
}

std::vector<engine::GameObject*> ObjectPool::GetPooled(const engine::GameObject* template_) {
    std::vector<engine::GameObject*> list;
    if (template_ == nullptr) return list;
    const auto found = instance()->pooledObjects.find(template_->InstanceId());
    if (found == instance()->pooledObjects.end()) return list;
    const FreeList& free = found->second.free;
    for (std::size_t i = 0; i < free.size(); ++i) {
        if (engine::GameObject* obj = free[i].Get()) list.push_back(obj);
    }
    return list;
}

std::vector<engine::GameObject*> ObjectPool::GetSpawned(const engine::GameObject* template_) {
    std::vector<engine::GameObject*> list;
    if (template_ == nullptr) return list;
    for (const Spawned& spawned : instance()->SpawnedInOrder(template_->InstanceId())) {
        if (engine::GameObject* obj = spawned.object.Get()) list.push_back(obj);
    }
    return list;
}

// Goes by the names of the pool's child objects and not by the queues, so other objects parented
// here are found as well.
std::vector<engine::GameObject*> ObjectPool::GetPooledByName(const std::string& name) {
    std::vector<engine::GameObject*> list;
    for (engine::Transform* child : instance()->transform().children()) {
        if (child->gameObject().name().find(name) != std::string::npos) list.push_back(&child->gameObject());
    }
    return list;
}

// Destroys both the free copies and the ones in use. The list of those in use is taken first,
// because their records are cleared one by one below.
void ObjectPool::RemovePool(engine::GameObject* template_) {
    if (template_ == nullptr) return;
    ObjectPool* self = instance();
    const std::uint64_t key = template_->InstanceId();
    const std::vector<Spawned> handedOut = self->SpawnedInOrder(key);
    const auto pool = self->pooledObjects.find(key);
    if (pool != self->pooledObjects.end()) {
        // The handed-out ones may come back while the pool goes: they look it up.
        self->ForgetPool(key);
        const FreeList& free = pool->second.free;
        for (std::size_t i = free.size(); i-- > 0;) engine::Object::Destroy(free[i].Get());
        self->pooledObjects.erase(pool);
    }
    for (auto it = handedOut.rbegin(); it != handedOut.rend(); ++it) {
        engine::GameObject* obj = it->object.Get();
        // Destroying one object may already have taken a later one in the list with it.
        if (obj == nullptr) continue;
        if (Spawned* entry = self->SpawnedEntry(*obj)) *entry = Spawned{};
        engine::Object::Destroy(obj);
    }
}

// Only starts the routine, so nothing has been removed yet when this returns.
void ObjectPool::RemovePooledByName(const std::string& name) {
    ObjectPool* self = instance();
    self->StartRoutine(self->DoRemovePooledByName(name));
}

// The name is taken by value, since the routine outlives the caller's string. Matching objects are
// destroyed only if they sit under the pool; copies in use elsewhere live on, and recycling them
// later finds no queue.
engine::Routine ObjectPool::DoRemovePooledByName(std::string name) {
    co_await engine::Seconds(0.05f);
    const std::vector<engine::GameObject*> children = GetPooledByName(name);
    for (engine::GameObject* child : children) {
        // Detached first, so a search by name no longer finds it while its destruction is pending.
        child->transform().SetParent(nullptr);
        engine::Object::Destroy(child);
    }
    int removed = 0;
    for (auto it = pooledObjects.begin(); it != pooledObjects.end();) {
        // Compares the name stored at registration, so the template itself need not be alive.
        if (it->second.name.find(name) == std::string::npos) {
            ++it;
            continue;
        }
        // Records of copies in use must let go of the pool before erase frees it; erase then gives
        // the next entry to go on from.
        ForgetPool(it->first);
        it = pooledObjects.erase(it);
        ++removed;
    }
    engine::Log::Info("ObjectPool", "--RemovePooledByName '" + name + "' realObj: " +
                                        std::to_string(children.size()) + "   poolObj: " + std::to_string(removed));
}
