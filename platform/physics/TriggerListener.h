#pragma once
// Mix into a component to hear about trigger pairs its object's colliders
// take part in. Only active and enabled listeners are called.
namespace engine {

class Collider;

class TriggerListener {
public:
    virtual ~TriggerListener() = default;
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
};

}  // namespace engine
