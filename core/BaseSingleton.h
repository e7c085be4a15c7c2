#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Log.h"
#include "platform/engine/StaticReset.h"

// One registered instance per concrete type. A second instance destroys itself
// on creation and the first keeps working. The registration is a handle, so a
// destroyed instance reads as null instead of dangling.
template <class T>
class BaseSingleton : public engine::Component {
public:
    static T* Instance() { return instance.Get(); }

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
        static const bool resetRegistered = [] {
            engine::StaticReset::Register([] { instance.Reset(); });
            return true;
        }();
        (void)resetRegistered;
        T* registered = instance.Get();
        if (registered != nullptr && registered != static_cast<T*>(this)) {
            engine::Log::Info("", gameObject().name() + "  " + registered->gameObject().name());
            SetEnabled(false);
            engine::Object::Destroy(this);
            engine::Log::Error("", "An instance of this singleton already exists.");
            return false;
        }
        instance = static_cast<T*>(this);
        return true;
    }

    static inline engine::Handle<T> instance;
};
