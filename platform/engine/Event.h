#pragma once
// Ordered multicast. Invoke walks a snapshot taken when it starts: listeners
// added meanwhile wait for the next Invoke, listeners removed meanwhile are
// skipped. Invoke may be called from inside a listener. A listener added with
// an order is heard by it, lowest first (those of one order as added); one
// added without is heard after all of them.
#include "platform/engine/Subscription.h"

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

class Component;
// Component::Own, for events named where the component's class is not.
void OwnSubscription(Component& owner, Subscription subscription);

template <class... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;

    // The shared state is made on the first listener: most events (one pair
    // on every collider) are copied and destroyed with nobody listening.
    Event() = default;
    // A dispatch still running skips the listeners; no fresh list is needed.
    ~Event() {
        if (state_) state_->MarkRemoved();
    }
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    static constexpr int Last = std::numeric_limits<int>::max();

    [[nodiscard]] Subscription Add(Listener listener) { return Add(Last, std::move(listener)); }
    [[nodiscard]] Subscription Add(int order, Listener listener) {
        State& state = Made();
        const std::uint64_t id = state.Insert(order, std::move(listener));
        return Subscription(std::weak_ptr<SubscriptionSource>(state_), id);
    }
    // Stays until Clear() or the event's end.
    void AddForever(Listener listener) { AddForever(Last, std::move(listener)); }
    void AddForever(int order, Listener listener) { Made().Insert(order, std::move(listener)); }
    // Ends when owner is destroyed.
    void Add(Component& owner, Listener listener) { Add(Last, owner, std::move(listener)); }
    void Add(int order, Component& owner, Listener listener) { OwnSubscription(owner, Add(order, std::move(listener))); }

    void Invoke(Args... args) const {
        // Nobody to hear it: not even the snapshot is taken.
        if (empty()) return;
        // Holding the list keeps it alive even if a listener clears the event.
        const std::shared_ptr<const Entries> snapshot = state_->entries;
        for (const auto& entry : *snapshot) {
            if (entry->removed) continue;
            entry->call(args...);
        }
    }

    std::size_t size() const { return state_ ? state_->entries->size() : 0; }
    bool empty() const { return !state_ || state_->entries->empty(); }
    void Clear() {
        if (state_) state_->RemoveAll();
    }

private:
    struct Entry {
        std::uint64_t id;
        int order;
        Listener call;
        bool removed = false;
    };
    using Entries = std::vector<std::shared_ptr<Entry>>;

    // Copy-on-write list: Invoke takes a snapshot for the price of one pointer.
    struct State final : SubscriptionSource {
        std::shared_ptr<const Entries> entries = std::make_shared<const Entries>();
        std::uint64_t nextId = 1;

        std::uint64_t Insert(int order, Listener listener) {
            auto next = std::make_shared<Entries>(*entries);
            const std::uint64_t id = nextId++;
            // After every listener of this order or a lower one.
            const auto at = std::find_if(next->begin(), next->end(),
                                         [order](const std::shared_ptr<Entry>& entry) { return entry->order > order; });
            next->insert(at, std::make_shared<Entry>(Entry{id, order, std::move(listener)}));
            entries = std::move(next);
            return id;
        }
        void Unsubscribe(std::uint64_t id) override {
            auto next = std::make_shared<Entries>();
            next->reserve(entries->size());
            for (const auto& entry : *entries) {
                if (entry->id == id) entry->removed = true;
                else next->push_back(entry);
            }
            entries = std::move(next);
        }
        void MarkRemoved() const {
            for (const auto& entry : *entries) entry->removed = true;
        }
        void RemoveAll() {
            if (entries->empty()) return;
            MarkRemoved();
            entries = std::make_shared<const Entries>();
        }
    };

    State& Made() {
        if (!state_) state_ = std::make_shared<State>();
        return *state_;
    }

    std::shared_ptr<State> state_;
};

}  // namespace engine
