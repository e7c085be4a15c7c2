#include "gameplay/ObjectBase.h"

#include "platform/engine/GameObject.h"

void ObjectBase::OnCreated() {}

void ObjectBase::OnDisabled() { state = ObjectState::None; }

void ObjectBase::SetState(ObjectState value) {
    if (value == state) return;
    LastState = state;
    state = value;
    Handle_StateChanged(value);
    // Listeners see the state after the handler, which may have moved on.
    // Both tellings are out of line: a change that nobody hears, as many of
    // the road's are, then saves and restores fewer registers.
    if (companions.count != 0) TellCompanions(State());
    else if (!OnStateChanged.empty()) TellListeners(State());
}

void ObjectBase::TellListeners(ObjectState now) { OnStateChanged.Invoke(static_cast<std::int32_t>(now)); }

void ObjectBase::TellCompanions(ObjectState now) {
    const std::uint32_t slot = this->slot();
    const std::uint32_t generation = this->generation();
    const std::uint64_t deaths = engine::Object::deaths();
    // Called from a copy: a companion added meanwhile waits for the next
    // change, as a listener added to the event would.
    const std::size_t count = companions.count;
    const std::array<Companion, Companions::kMost> list = companions.list;
    for (std::size_t i = 0; i < count; ++i) {
        if (engine::Component* who = list[i].who.Get()) list[i].call(*who, now);
    }
    // Only a death since can have taken this object (and its event) away.
    if (engine::Object::deaths() != deaths && engine::Object::FromSlot(slot, generation) == nullptr) return;
    if (!OnStateChanged.empty()) TellListeners(now);
}

bool ObjectBase::AddCompanion(engine::Component& companion, CompanionCall call) {
    if (!OnStateChanged.empty() || companions.count == Companions::kMost) return false;
    companions.list[companions.count++] = Companion{engine::Handle<engine::Component>(&companion), call};
    return true;
}
