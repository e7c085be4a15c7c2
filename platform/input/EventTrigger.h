#pragma once
// A pointer target whose events the scene binds to handlers: AddEntry(type, fn)
// runs fn, in the order added, each time that event reaches the target.
// Subclasses that override a handler call the base first to keep the entries.
#include "platform/input/PointerTarget.h"

#include <array>
#include <cstddef>
#include <functional>
#include <vector>

namespace engine {

enum class EventTriggerType { PointerDown, PointerUp, BeginDrag, Drag, EndDrag };

class EventTrigger : public PointerTarget {
public:
    using Entry = std::function<void(const PointerEventData&)>;

    void AddEntry(EventTriggerType type, Entry entry);
    void ClearEntries();
    std::size_t entryCount(EventTriggerType type) const;

    void OnPointerDown(const PointerEventData& data) override;
    void OnPointerUp(const PointerEventData& data) override;
    void OnBeginDrag(const PointerEventData& data) override;
    void OnDrag(const PointerEventData& data) override;
    void OnEndDrag(const PointerEventData& data) override;

protected:
    void RunEntries(EventTriggerType type, const PointerEventData& data) const;

private:
    static constexpr std::size_t typeCount = 5;
    std::array<std::vector<Entry>, typeCount> entries;
};

}  // namespace engine
