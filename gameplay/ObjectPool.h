#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// One global pool of scene objects keyed by the template they are copied
// from (object identity, never the name). Free lists are first in, first out.
class ObjectPool : public engine::Component {
public:
    enum class StartupPoolMode { OnCreate = 0, OnFirstFrame = 1, CallManually = 2 };
    struct StartupPool {
        int size = 0;
        engine::Handle<engine::GameObject> template_;
    };

    StartupPoolMode startupPoolMode = StartupPoolMode::OnCreate;
    std::vector<StartupPool> startupPools;

    // The live pool; made on first use when the scene has none. Inline: the
    // road asks for it at every take and give back.
    static ObjectPool* instance() {
        if (ObjectPool* known = live.Get()) return known;
        return FindOrMake();
    }

    static void CreateStartupPools();
    static void CreatePool(engine::GameObject* template_, int initialPoolSize = 0, bool isActive = false);

    // Tops a registered pool up until it holds `total` objects, free and handed
    // out together; CreatePool itself never enlarges a pool.
    static void Reserve(engine::GameObject* template_, int total);
    // Makes at most `budget` of the copies a registered pool lacks to hold
    // `total` (free ones only, or free and handed out when `countSpawned`), so
    // that a large pool can be filled over several frames. The copies are
    // active as `isActive` says, or as the pool's free ones are when unset.
    // Answers how many it made.
    static int TopUp(engine::GameObject* template_, int total, bool countSpawned, std::optional<bool> isActive,
                     int budget);

    static engine::GameObject* Spawn(engine::GameObject* template_, engine::Transform* parent,
                                     const glm::vec3& position, const glm::quat& rotation);
    static engine::GameObject* Spawn(engine::GameObject* template_, engine::Transform* parent,
                                     const glm::vec3& position);
    static engine::GameObject* Spawn(engine::GameObject* template_, const glm::vec3& position,
                                     const glm::quat& rotation);
    static engine::GameObject* Spawn(engine::GameObject* template_, engine::Transform* parent = nullptr);
    // As Spawn, but the object keeps the switch its pool held it with (off
    // for most pools): placed under a parent that is off and switched on
    // after, it is never switched on at once and off again on the way.
    static engine::GameObject* SpawnHeld(engine::GameObject* template_, engine::Transform* parent = nullptr);
    // As SpawnHeld under `parent` for an object its pool holds switched off;
    // one that comes switched on is left at the root, as SpawnHeld without a
    // parent leaves it, so that the caller's own moves switch it as before.
    static engine::GameObject* SpawnHeldUnder(engine::GameObject* template_, engine::Transform& parent);
    template <class T>
    static T* Spawn(const T& templateComponent, engine::Transform* parent = nullptr) {
        engine::GameObject* made = Spawn(&templateComponent.gameObject(), parent);
        return made ? made->GetComponent<T>() : nullptr;
    }

    static void Recycle(engine::GameObject* obj);
    static void RecycleAll(engine::GameObject* template_);
    static void RecycleAll();

    static bool IsSpawned(const engine::GameObject* obj);
    static bool IsRegistered(const engine::GameObject* template_);
    static int CountPooled(const engine::GameObject* template_);
    static int CountSpawned(const engine::GameObject* template_);
    static int CountAllPooled();
    static std::vector<engine::GameObject*> GetPooled(const engine::GameObject* template_);
    static std::vector<engine::GameObject*> GetSpawned(const engine::GameObject* template_);
    static std::vector<engine::GameObject*> GetPooledByName(const std::string& name);

    static void RemovePool(engine::GameObject* template_);
    static void RemovePooledByName(const std::string& name);

    // Copies made by the pool since the last reset (tests of warm pools).
    static inline int instantiateCount = 0;
    static void ResetStatics();

    std::unique_ptr<engine::Component> Clone() const override { return nullptr; }

protected:
    void OnCreated() override;
    void OnFirstFrame() override;

private:
    // First in, first out in one block that wraps round: the road gives back
    // and takes thousands of objects a run, each a step on either end.
    class FreeList {
    public:
        bool empty() const { return count_ == 0; }
        std::size_t size() const { return count_; }
        const engine::Handle<engine::GameObject>& front() const { return items_[head_]; }
        // In the order they come out.
        const engine::Handle<engine::GameObject>& operator[](std::size_t i) const {
            return items_[(head_ + i) & (items_.size() - 1)];
        }
        void push_back(engine::GameObject* object) {
            if (count_ == items_.size()) Grow();
            items_[(head_ + count_) & (items_.size() - 1)] = engine::Handle<engine::GameObject>(object);
            ++count_;
        }
        void pop_front() {
            head_ = (head_ + 1) & (items_.size() - 1);
            --count_;
        }

    private:
        void Grow();
        // A power of two long, or empty.
        std::vector<engine::Handle<engine::GameObject>> items_;
        std::size_t head_ = 0;
        std::size_t count_ = 0;
    };
    struct Pool {
        engine::Handle<engine::GameObject> template_;
        std::string name;
        FreeList free;
    };
    struct Spawned {
        engine::Handle<engine::GameObject> object;
        std::uint64_t templateId = 0;
        std::uint64_t id = 0;
        bool held = false;
        // The pool it came from, so that its return looks nothing up; cleared
        // before that pool is dropped, and then it is looked up by template.
        Pool* pool = nullptr;
    };

    // The handed-out entries in creation order (of one template, or all for 0).
    std::vector<Spawned> SpawnedInOrder(std::uint64_t templateId) const;
    // The entry of an object handed out and not yet given back, or null.
    Spawned* SpawnedEntry(const engine::GameObject& obj);

    static ObjectPool* FindOrMake();
    static engine::GameObject* Instantiate(engine::GameObject& template_, engine::Transform* parent = nullptr);
    static engine::GameObject* TakeFree(Pool& pool);
    static engine::GameObject* Take(engine::GameObject* template_, engine::Transform* parent,
                                    const glm::vec3& position, const glm::quat& rotation, bool switchOn,
                                    bool offOnly = false);
    static void Place(engine::GameObject& obj, engine::Transform* parent, const glm::vec3& position,
                      const glm::quat& rotation, bool switchOn);
    static void RecycleMany(const std::vector<engine::Handle<engine::GameObject>>& objects);
    engine::Routine DoRemovePooledByName(std::string name);

    static inline engine::Handle<ObjectPool> live;
    bool startupPoolsCreated = false;
    // Keyed by instance id, which is never reused after destruction; hashed,
    // as every take looks it up. Walks over the handed-out ones sort them by
    // id, their creation order, first.
    std::unordered_map<std::uint64_t, Pool> pooledObjects;
    // Handed-out objects by their handle slot, so that a take and a return
    // look nothing up: the road hands out and takes back thousands a run. An
    // entry counts while it is held and its handle still reads an object.
    std::vector<Spawned> spawnedBySlot;
    void RecordSpawned(engine::GameObject& obj, std::uint64_t templateId, Pool& pool);
    // Before a pool is dropped: its entries no longer point at it.
    void ForgetPool(std::uint64_t templateId);
};
