/*
 * The pointer handlers all forward to RunEntries, which picks a list by the event type's value and
 * calls its functions in turn.
 */
#include "platform/input/EventTrigger.h"

#include "platform/engine/Handle.h"

namespace engine {
namespace {

// The enum's order is the array index, PointerDown 0 to EndDrag 4, so typeCount must grow with the
// enum.
std::size_t IndexOf(EventTriggerType type) { return static_cast<std::size_t>(type); }

}  // namespace

void EventTrigger::AddEntry(EventTriggerType type, Entry entry) {
    // An empty function is dropped here because calling one would throw in RunEntries.
    if (!entry || IndexOf(type) >= typeCount) return;
    entries[IndexOf(type)].push_back(std::move(entry));
}

void EventTrigger::ClearEntries() {
    for (auto& list : entries) list.clear();
}

std::size_t EventTrigger::entryCount(EventTriggerType type) const {
    return IndexOf(type) < typeCount ? entries[IndexOf(type)].size() : 0;
}

void EventTrigger::RunEntries(EventTriggerType type, const PointerEventData& data) const {
    if (IndexOf(type) >= typeCount) return;
    // A copy: an entry may add entries or destroy this trigger.
    const std::vector<Entry> list = entries[IndexOf(type)];
    const Handle<const EventTrigger> self(this);
    for (const Entry& entry : list) {
        // Tested before each entry, so the rest are skipped once one destroys the trigger;
        // clearing the entries does not cut this run short.
        if (!self) return;
        entry(data);
    }
}

void EventTrigger::OnPointerDown(const PointerEventData& data) { RunEntries(EventTriggerType::PointerDown, data); }
void EventTrigger::OnPointerUp(const PointerEventData& data) { RunEntries(EventTriggerType::PointerUp, data); }
void EventTrigger::OnBeginDrag(const PointerEventData& data) { RunEntries(EventTriggerType::BeginDrag, data); }
void EventTrigger::OnDrag(const PointerEventData& data) { RunEntries(EventTriggerType::Drag, data); }
void EventTrigger::OnEndDrag(const PointerEventData& data) { RunEntries(EventTriggerType::EndDrag, data); }

}  // namespace engine
