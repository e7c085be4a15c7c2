#pragma once
// Ordered multicast. Invoke walks a snapshot taken when it starts: listeners
// added meanwhile wait for the next Invoke, listeners removed meanwhile are
// skipped. Invoke may be called from inside a listener.
#include "platform/engine/Component.h"
#include "platform/engine/Subscription.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

template <class... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;

    Event() : state_(std::make_shared<State>()) {}
    ~Event() { Clear(); }
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    [[nodiscard]] Subscription Add(Listener listener) {
        const std::uint64_t id = state_->Insert(std::move(listener));
        return Subscription(std::weak_ptr<SubscriptionSource>(state_), id);
    }
    // Stays until Clear() or the event's end.
    void AddForever(Listener listener) { state_->Insert(std::move(listener)); }
    // Ends when owner is destroyed.
    void Add(Component& owner, Listener listener) { owner.Own(Add(std::move(listener))); }

    void Invoke(Args... args) const {
        // Holding the list keeps it alive even if a listener clears the event.
        const std::shared_ptr<const Entries> snapshot = state_->entries;
        for (const auto& entry : *snapshot) {
            if (entry->removed) continue;
            entry->call(args...);
        }
    }

    std::size_t size() const { return state_->entries->size(); }
    bool empty() const { return state_->entries->empty(); }
    void Clear() { state_->RemoveAll(); }

private:
    struct Entry {
        std::uint64_t id;
        Listener call;
        bool removed = false;
    };
    using Entries = std::vector<std::shared_ptr<Entry>>;

    // Copy-on-write list: Invoke takes a snapshot for the price of one pointer.
    struct State final : SubscriptionSource {
        std::shared_ptr<const Entries> entries = std::make_shared<const Entries>();
        std::uint64_t nextId = 1;

        std::uint64_t Insert(Listener listener) {
            auto next = std::make_shared<Entries>(*entries);
            const std::uint64_t id = nextId++;
            next->push_back(std::make_shared<Entry>(Entry{id, std::move(listener)}));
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
        void RemoveAll() {
            for (const auto& entry : *entries) entry->removed = true;
            entries = std::make_shared<const Entries>();
        }
    };

    std::shared_ptr<State> state_;
};

}  // namespace engine
