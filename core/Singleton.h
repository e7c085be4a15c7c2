/*
 * Registers the first component of a type T as its shared instance and destroys the game object of
 * a later one while the first is still registered. Creation announces the instance through
 * InstanceSet, destruction withdraws it, and the handle in s_instance is the state both sides
 * share.
 */
#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/LogLine.h"
#include "platform/engine/StaticReset.h"

#include <string>
#include <typeinfo>

// Single-instance base that clears its registration when destroyed and can
// keep its object alive across scene loads.
template <class T>
class Singleton : public engine::Component {
public:
    static inline engine::Event<> InstanceSet;
    bool isDontDestroy = false;

    static T* instance() {
        T* current = s_instance.Get();
        if (current == nullptr) {
            engine::log_line::Warning("Singleton", std::string("No instance of ") + typeid(T).name() +
                                                       ": was the component added to a scene object?");
        }
        return current;
    }
    // Asks without the warning that instance() logs, for callers that can do without the instance.
    static bool s_InstanceExists() { return static_cast<bool>(s_instance); }

protected:
    void OnCreated() override {
        static const engine::StaticReset::Entry resetStatics{[] {
                s_instance.Reset();
                InstanceSet.Clear();
            }};
        if (s_instance) {
            engine::Object::Destroy(&gameObject());
            return;
        }
        // Registration comes before the event, so a listener of InstanceSet can already call
        // instance().
        s_instance = static_cast<T*>(this);
        InstanceSet.Invoke();
        if (isDontDestroy && transform().parent() != nullptr) {
            engine::log_line::Warning("Singleton", gameObject().name() + " of " + typeid(T).name() +
                                                       " is not a root object and cannot be kept across scenes");
        }
    }
    void OnDestroyed() override {
        // A rejected duplicate is destroyed too; the comparison keeps it from clearing the
        // registration of the first instance.
        if (s_instance.Get() == static_cast<T*>(this)) s_instance.Reset();
    }

private:
    static inline engine::Handle<T> s_instance;
};
