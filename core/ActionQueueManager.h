#pragma once
#include "core/BaseSingleton.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Spreads work over frames: named first-in-first-out queues, each advanced by
// one step after every frame's updates. A queue with a backlog limit takes an
// extra step whenever an addition leaves more than the limit waiting.
class ActionQueueManager : public BaseSingleton<ActionQueueManager> {
public:
    struct ActionItem {
        std::function<void()> action;
        float delay = 0.0f;
    };

    struct ActionQueue {
        std::string name;
        std::deque<ActionItem> actions;
        std::optional<ActionItem> current;
        double lastTime = 0.0;
        int maxAction = -1;

        void Step();
    };

    static void AddQueue(const std::string& name, int max);
    static void RemoveQueue(const std::string& name);
    static void AddAction(const std::string& name, std::function<void()> action, float delay);
    static void Pause();
    static void Resume();
    static void Stop();

    // For tests and diagnostics.
    static const ActionQueue* Find(const std::string& name);

    bool isPause = false;

protected:
    void OnLateFrame() override;

private:
    ActionQueue* FindQueue(const std::string& name);

    // Queues in creation order; each lives on the heap so that an action that
    // removes or adds queues never moves the one that is stepping.
    std::vector<std::shared_ptr<ActionQueue>> actionQueueDict;
    std::vector<std::shared_ptr<ActionQueue>> stepping;
    // Some queue may hold an action: set by every addition, cleared by the
    // late frame that finds them all empty. Most frames have no work.
    bool mayBeBusy = false;
};
