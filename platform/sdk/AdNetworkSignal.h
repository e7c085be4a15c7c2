/*
 * Keeps listeners in a shared, mutex-guarded state that both the signal and its subscriptions can
 * reach. Add stores a listener under a fresh id and returns a Subscription that removes it by that
 * id. Raise copies the list under the lock and calls the listeners after letting it go.
 */
#pragma once
// A listener list the ad network raises from whichever thread answers: adding,
// removing and raising are safe across threads. Raise walks a copy, so a
// listener may unsubscribe itself.
#include "platform/engine/Subscription.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace sdk {

template <class... Args>
class AdNetworkSignal {
public:
    using Listener = std::function<void(Args...)>;

    AdNetworkSignal() : state_(std::make_shared<State>()) {}
    AdNetworkSignal(const AdNetworkSignal&) = delete;
    AdNetworkSignal& operator=(const AdNetworkSignal&) = delete;

    [[nodiscard]] engine::Subscription Add(Listener listener) {
        std::lock_guard lock(state_->mutex);
        const std::uint64_t id = state_->nextId++;
        state_->entries.push_back({id, std::make_shared<Listener>(std::move(listener))});
        // The weak pointer keeps a Subscription from holding the listener list alive after its
        // signal is gone.
        return engine::Subscription(std::weak_ptr<engine::SubscriptionSource>(state_), id);
    }

    void Raise(const Args&... args) const {
        std::vector<std::shared_ptr<Listener>> snapshot;
        {
            std::lock_guard lock(state_->mutex);
            for (const Entry& entry : state_->entries) snapshot.push_back(entry.call);
        }
        // The mutex is not recursive, so calling with it held would deadlock a listener that adds
        // or unsubscribes. A listener removed meanwhile may still get this one call.
        for (const auto& call : snapshot) (*call)(args...);
    }

    std::size_t size() const {
        std::lock_guard lock(state_->mutex);
        return state_->entries.size();
    }
    void Clear() {
        std::lock_guard lock(state_->mutex);
        state_->entries.clear();
    }

private:
    struct Entry {
        std::uint64_t id;
        std::shared_ptr<Listener> call;
    };
    struct State final : engine::SubscriptionSource {
        mutable std::mutex mutex;
        std::vector<Entry> entries;
        // Not set back by Clear, so an old Subscription cannot remove a listener added later.
        std::uint64_t nextId = 1;
        void Unsubscribe(std::uint64_t id) override {
            std::lock_guard lock(mutex);
            std::erase_if(entries, [id](const Entry& entry) { return entry.id == id; });
        }
    };
    std::shared_ptr<State> state_;
};

}  // namespace sdk
