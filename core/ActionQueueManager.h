#pragma once
#include "core/BaseSingleton.h"

#include <concepts>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

// A queued action, held in place: the road queues a few small lambdas for
// every piece it lays, and a std::function would take each from the heap.
// Larger or throwing-move callables are held through a std::function.
class QueuedAction {
public:
    QueuedAction() = default;
    template <class F>
        requires(!std::same_as<std::decay_t<F>, QueuedAction> && std::is_invocable_v<std::decay_t<F>&>)
    explicit QueuedAction(F&& action) {
        using D = std::decay_t<F>;
        if constexpr (Fits<D>()) {
            ::new (static_cast<void*>(room)) D(std::forward<F>(action));
            ops = &OpsFor<D>;
        } else {
            using Wide = std::function<void()>;
            ::new (static_cast<void*>(room)) Wide(std::forward<F>(action));
            ops = &OpsFor<Wide>;
        }
    }
    QueuedAction(QueuedAction&& other) noexcept { Take(other); }
    QueuedAction& operator=(QueuedAction&& other) noexcept {
        if (this != &other) {
            Clear();
            Take(other);
        }
        return *this;
    }
    QueuedAction(const QueuedAction&) = delete;
    QueuedAction& operator=(const QueuedAction&) = delete;
    ~QueuedAction() { Clear(); }

    explicit operator bool() const { return ops != nullptr && ops->present(room); }
    void operator()() { ops->call(room); }

private:
    static constexpr std::size_t kRoom = 48;
    struct Ops {
        void (*call)(void*);
        void (*move)(void* to, void* from);
        void (*destroy)(void*);
        bool (*present)(const void*);
    };
    template <class D>
    static constexpr bool Fits() {
        return sizeof(D) <= kRoom && alignof(D) <= alignof(std::max_align_t) && std::is_nothrow_move_constructible_v<D>;
    }
    template <class D>
    static bool Present(const void* at) {
        if constexpr (std::is_constructible_v<bool, const D&>) return static_cast<bool>(*static_cast<const D*>(at));
        else return true;
    }
    template <class D>
    static constexpr Ops OpsFor{
        [](void* at) { (*static_cast<D*>(at))(); },
        [](void* to, void* from) {
            ::new (to) D(std::move(*static_cast<D*>(from)));
            static_cast<D*>(from)->~D();
        },
        [](void* at) { static_cast<D*>(at)->~D(); },
        &Present<D>,
    };
    void Take(QueuedAction& other) noexcept {
        if (other.ops == nullptr) return;
        other.ops->move(room, other.room);
        ops = std::exchange(other.ops, nullptr);
    }
    void Clear() noexcept {
        if (ops != nullptr) std::exchange(ops, nullptr)->destroy(room);
    }

    alignas(std::max_align_t) unsigned char room[kRoom];
    const Ops* ops = nullptr;
};

// Spreads work over frames: named first-in-first-out queues, each advanced by
// one step after every frame's updates. A queue with a backlog limit takes an
// extra step whenever an addition leaves more than the limit waiting.
class ActionQueueManager : public BaseSingleton<ActionQueueManager> {
public:
    struct ActionItem {
        QueuedAction action;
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
    // A callable other than a std::function is held as it is, off the heap.
    template <class F>
        requires(!std::same_as<std::decay_t<F>, std::function<void()>> && std::is_invocable_v<std::decay_t<F>&>)
    static void AddAction(const std::string& name, F&& action, float delay) {
        Queue(name, QueuedAction(std::forward<F>(action)), delay);
    }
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
    static void Queue(const std::string& name, QueuedAction action, float delay);

    // Queues in creation order; each lives on the heap so that an action that
    // removes or adds queues never moves the one that is stepping.
    std::vector<std::shared_ptr<ActionQueue>> actionQueueDict;
    std::vector<std::shared_ptr<ActionQueue>> stepping;
    // Some queue may hold an action: set by every addition, cleared by the
    // late frame that finds them all empty. Most frames have no work.
    bool mayBeBusy = false;
};
