#pragma once
// Move-only token for one event listener: resetting or destroying it removes
// the listener. It only holds a weak link, so it is safe after the event died.
#include <cstdint>
#include <memory>

namespace engine {

// What a subscription points back to (an Event's shared listener list).
class SubscriptionSource {
public:
    virtual ~SubscriptionSource() = default;
    virtual void Unsubscribe(std::uint64_t id) = 0;
};

class Subscription {
public:
    Subscription() = default;
    Subscription(std::weak_ptr<SubscriptionSource> source, std::uint64_t id)
        : source_(std::move(source)), id_(id) {}
    ~Subscription() { Reset(); }

    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    Subscription(Subscription&& other) noexcept
        : source_(std::move(other.source_)), id_(other.id_) { other.id_ = 0; }
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            Reset();
            source_ = std::move(other.source_);
            id_ = other.id_;
            other.id_ = 0;
        }
        return *this;
    }

    void Reset() {
        if (id_ == 0) return;
        if (auto source = source_.lock()) source->Unsubscribe(id_);
        source_.reset();
        id_ = 0;
    }
    // True while the listener is registered (and the event alive).
    bool active() const { return id_ != 0 && !source_.expired(); }
    // Lets the listener stay until the event is cleared or dies.
    void Release() { source_.reset(); id_ = 0; }

private:
    std::weak_ptr<SubscriptionSource> source_;
    std::uint64_t id_ = 0;
};

}  // namespace engine
