#pragma once
// A small parameter-driven animator: named triggers, booleans and floats that
// an object's look reads. A trigger stays set until the look takes it (or it
// is reset), so a trigger fired between two looks is never lost.
#include "platform/engine/Component.h"

#include <map>
#include <memory>
#include <set>
#include <string>

namespace engine {

class Animator : public Component {
public:
    std::unique_ptr<Component> Clone() const override { return std::make_unique<Animator>(*this); }

    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name) { triggers_.erase(name); }
    bool IsTriggerSet(const std::string& name) const { return triggers_.count(name) != 0; }
    // Whether any trigger waits to be taken.
    bool AnyTriggerSet() const { return !triggers_.empty(); }
    // True once per firing: the trigger is cleared by taking it.
    bool TakeTrigger(const std::string& name) { return triggers_.erase(name) != 0; }
    // The name of the trigger fired last, empty before the first.
    const std::string& lastTrigger() const { return lastTrigger_; }

    void SetBool(const std::string& name, bool value) { bools_[name] = value; }
    // False for a name never set.
    bool GetBool(const std::string& name) const;
    void SetFloat(const std::string& name, float value) { floats_[name] = value; }
    // 0 for a name never set.
    float GetFloat(const std::string& name) const;

private:
    std::set<std::string> triggers_;
    std::string lastTrigger_;
    std::map<std::string, bool> bools_;
    std::map<std::string, float> floats_;
};

}  // namespace engine
