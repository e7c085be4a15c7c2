#pragma once
#include "gameplay/ObjectState.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Handle.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

// Base of everything on the road and of the ball: one state value. The
// subclass reacts to a change first, then the companions that listen.
class ObjectBase : public engine::Component {
public:
    using StateChangedEvent = engine::Event<std::int32_t>;

    int ID = 0;
    // Companions add themselves once and are never removed: they live on the
    // same object or its children. A copy has its own.
    engine::NotCloned<StateChangedEvent> OnStateChanged;

    ObjectState State() const { return state; }
    void SetState(ObjectState value);
    ObjectState GetLastState() const { return LastState; }

    engine::Transform& Tf() const { return transform(); }

    // A companion that is never removed hears each change as a listener
    // added now to OnStateChanged would, kept here rather than on the event
    // (whose list is made and copied on every listener added): thousands of
    // pooled tiles carry a few each. Kept only while the event has nobody,
    // so that they stay ahead of its listeners as if added to it; false when
    // the companion must listen on the event instead.
    using CompanionCall = void (*)(engine::Component&, ObjectState);
    bool AddCompanion(engine::Component& companion, CompanionCall call);

    bool isActive() const { return active; }
    void SetIsActive(bool value) { active = value; }
    bool isDestroy() const { return destroyed; }
    void SetIsDestroy(bool value) { destroyed = value; }

protected:
    ObjectBase() = default;
    ObjectBase(const ObjectBase&) = default;

    void OnCreated() override;
    // A pooled object is switched off: back to None without announcement, so
    // that the next Init is always a change.
    void OnDisabled() override;
    virtual void Handle_StateChanged(ObjectState /*value*/) {}

    // A copy starts at None, neither active nor destroyed.
    engine::NotCloned<ObjectState> LastState = ObjectState::None;

private:
    struct Companion {
        engine::Handle<engine::Component> who;
        CompanionCall call = nullptr;
    };
    struct Companions {
        static constexpr std::size_t kMost = 4;
        std::array<Companion, kMost> list{};
        std::size_t count = 0;
    };
    // The companions, then the event's listeners unless this object died.
    [[gnu::noinline]] void TellCompanions(ObjectState now);
    [[gnu::noinline]] void TellListeners(ObjectState now);

    engine::NotCloned<Companions> companions;
    engine::NotCloned<ObjectState> state = ObjectState::None;
    engine::NotCloned<bool> active = false;
    engine::NotCloned<bool> destroyed = false;
};
