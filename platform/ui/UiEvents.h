#pragma once
// What interface components answer of the pointer. The interface system
// finds the topmost raycast target under a press and hands each event to
// the nearest component up its parents that takes it.
#include "platform/input/PointerEventData.h"

namespace engine {

class UiPointerHandler {
public:
    virtual ~UiPointerHandler() = default;
    virtual bool TakesPointer() const { return true; }
    virtual bool TakesDrag() const { return false; }
    virtual void OnPointerDown(const PointerEventData& /*data*/) {}
    virtual void OnPointerUp(const PointerEventData& /*data*/) {}
    virtual void OnPointerClick(const PointerEventData& /*data*/) {}
    virtual void OnBeginDrag(const PointerEventData& /*data*/) {}
    virtual void OnDrag(const PointerEventData& /*data*/) {}
    virtual void OnEndDrag(const PointerEventData& /*data*/) {}
};

}  // namespace engine
