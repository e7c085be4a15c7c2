#pragma once
// Owns every GameObject (roots in creation order) and keeps the list of all
// components in creation order that the frame stages walk.
#include "platform/engine/Handle.h"
#include "platform/engine/Object.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace engine {

class Component;
class GameObject;
class Transform;

class Scene {
public:
    static Scene& Current();

    // Destroys everything now (OnDisabled/OnDestroyed are called).
    void Clear();

    const std::vector<Transform*>& roots() const { return roots_; }
    std::size_t objectCount() const { return objects_.size(); }
    // May hold nulls for components destroyed during the current stage.
    const std::vector<Component*>& components() const { return components_; }

    // Frame stages, called by the Application.
    void RunFixedStep();
    void RunFirstFrames();
    void RunFrame();
    void RunLateFrame();
    void BroadcastPause(bool paused);
    void BroadcastQuit();
    // Runs the destructions that Object::Destroy deferred.
    void FlushDestroyed();

private:
    friend class Object;
    friend class GameObject;
    friend class Component;
    friend class Transform;

    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    GameObject* Adopt(std::unique_ptr<GameObject> object);
    // Deletes every object flagged for freeing.
    void FreeMarked();
    void QueueDestroy(Object* object);
    void Register(Component* component);
    void Unregister(const Component* component);
    void Compact();

    template <class Call>
    void ForEachComponent(Call call);

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Transform*> roots_;
    std::vector<Component*> components_;
    std::vector<Handle<Object>> pendingDestroy_;
    int iterating_ = 0;
    bool holes_ = false;
};

}  // namespace engine
