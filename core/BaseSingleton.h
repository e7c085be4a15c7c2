#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/LogLine.h"
#include "platform/engine/StaticInstance.h"

// One registered instance per concrete type. A second instance destroys itself
// on creation and the first keeps working. The registration is a handle, so a
// destroyed instance reads as null instead of dangling.
template <class T>
class BaseSingleton : public engine::Component, public engine::StaticInstance<T> {
public:
    static T* Instance() { return engine::StaticInstance<T>::instance(); }

protected:
    // Subclasses put their creation work in OnInstanceCreated, which runs only
    // for the registered instance.
    void OnCreated() final {
        if (!Register()) return;
        OnInstanceCreated();
    }
    virtual void OnInstanceCreated() {}

private:
    bool Register() {
        T* registered = Instance();
        if (registered != nullptr && registered != static_cast<T*>(this)) {
            engine::log_line::Info("", gameObject().name() + "  " + registered->gameObject().name());
            SetEnabled(false);
            engine::Object::Destroy(this);
            engine::log_line::Error("", "An instance of this singleton already exists.");
            return false;
        }
        engine::StaticInstance<T>::SetInstance(static_cast<T*>(this));
        return true;
    }
};
