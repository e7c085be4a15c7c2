#include "core/ActionQueueManager.h"

#include "platform/engine/Time.h"

void ActionQueueManager::ActionQueue::Step() {
    if (current) {
        const double now = engine::Time::time();
        if (now - lastTime < current->delay) return;
        lastTime = now;
        // Clear before running: the action may add to this queue and trigger
        // a backlog step, which must not run the same item again.
        QueuedAction action = std::move(current->action);
        current.reset();
        if (action) action();
        return;
    }
    if (!actions.empty()) {
        current = std::move(actions.front());
        actions.pop_front();
    }
}

ActionQueueManager::ActionQueue* ActionQueueManager::FindQueue(const std::string& name) {
    for (const auto& queue : actionQueueDict) {
        if (queue->name == name) return queue.get();
    }
    return nullptr;
}

const ActionQueueManager::ActionQueue* ActionQueueManager::Find(const std::string& name) {
    ActionQueueManager* manager = Instance();
    return manager ? manager->FindQueue(name) : nullptr;
}

void ActionQueueManager::AddQueue(const std::string& name, int max) {
    ActionQueueManager* manager = Instance();
    if (manager == nullptr || manager->FindQueue(name) != nullptr) return;
    auto queue = std::make_shared<ActionQueue>();
    queue->name = name;
    queue->maxAction = max;
    queue->lastTime = engine::Time::time();
    manager->actionQueueDict.push_back(std::move(queue));
}

void ActionQueueManager::RemoveQueue(const std::string& name) {
    ActionQueueManager* manager = Instance();
    if (manager == nullptr) return;
    std::erase_if(manager->actionQueueDict, [&name](const auto& queue) { return queue->name == name; });
}

void ActionQueueManager::AddAction(const std::string& name, std::function<void()> action, float delay) {
    if (action) Queue(name, QueuedAction(std::move(action)), delay);
}

void ActionQueueManager::Queue(const std::string& name, QueuedAction action, float delay) {
    ActionQueueManager* manager = Instance();
    ActionQueue* queue = manager != nullptr ? manager->FindQueue(name) : nullptr;
    if (queue == nullptr) return;
    queue->actions.push_back(ActionItem{std::move(action), delay});
    // Only the addition that finds it resting wakes it: while it may be busy
    // its late frames run.
    if (!manager->mayBeBusy) {
        manager->mayBeBusy = true;
        manager->RestLateFrames(false);
    }
    if (queue->maxAction >= 0 && static_cast<int>(queue->actions.size()) > queue->maxAction) queue->Step();
}

void ActionQueueManager::Pause() {
    if (ActionQueueManager* manager = Instance()) manager->isPause = true;
}

void ActionQueueManager::Resume() {
    if (ActionQueueManager* manager = Instance()) manager->isPause = false;
}

void ActionQueueManager::Stop() {
    ActionQueueManager* manager = Instance();
    if (manager == nullptr) return;
    for (const auto& queue : manager->actionQueueDict) {
        queue->actions.clear();
        queue->current.reset();
    }
}

void ActionQueueManager::OnLateFrame() {
    // With nothing queued it rests until an action is added.
    if (!mayBeBusy) {
        RestLateFrames(true);
        return;
    }
    if (isPause) return;
    // Idle queues step to nothing and run nothing that could feed another:
    // most frames there is no work at all.
    bool busy = false;
    for (const auto& queue : actionQueueDict) busy = busy || queue->current || !queue->actions.empty();
    if (!busy) {
        mayBeBusy = false;
        RestLateFrames(true);
        return;
    }
    // A copy keeps every queue alive while its step runs; its room is kept
    // from frame to frame.
    stepping.assign(actionQueueDict.begin(), actionQueueDict.end());
    for (const auto& queue : stepping) queue->Step();
    stepping.clear();
}
