#pragma once
#include "platform/engine/Event.h"

#include <utility>

// An event a manager broadcasts every frame. While nobody listens the
// manager rests off the frame walk; a listener joining wakes it first.
template <class Manager, class... Args>
class FrameEvent : public engine::Event<Args...> {
    using Base = engine::Event<Args...>;

public:
    using typename Base::Listener;

    [[nodiscard]] engine::Subscription Add(Listener listener) { return Add(Base::Last, std::move(listener)); }
    [[nodiscard]] engine::Subscription Add(int order, Listener listener) {
        Wake();
        return Base::Add(order, std::move(listener));
    }
    void AddForever(Listener listener) { AddForever(Base::Last, std::move(listener)); }
    void AddForever(int order, Listener listener) {
        Wake();
        Base::AddForever(order, std::move(listener));
    }
    void Add(engine::Component& owner, Listener listener) { Add(Base::Last, owner, std::move(listener)); }
    void Add(int order, engine::Component& owner, Listener listener) {
        engine::OwnSubscription(owner, Add(order, std::move(listener)));
    }

private:
    static void Wake() {
        if (Manager* manager = Manager::Instance()) manager->WakeFrames();
    }
};
