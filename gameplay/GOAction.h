#pragma once
#include "gameplay/MovementExtend.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Transform.h"

#include <glm/vec3.hpp>

// One timed action of a scripted state: it starts `delayTime` after its state
// is entered, runs for `totalTime` (again and again with `loop`) and raises
// scene events as its state is entered, as it starts and as its state is left.
class GOAction : public engine::Component {
public:
    using GOActionEnterStateEvent = engine::Event<>;
    using GOActionProcessStateEvent = engine::Event<>;

    // The start window: an update inside it starts the action.
    static constexpr float StartWindow = 0.02f;

    // What the action moves: this object when unset.
    engine::Handle<engine::GameObject> target;
    float totalTime = 1.0f;
    float delayTime = 0.0f;
    bool loop = false;
    GOActionEnterStateEvent onEnterStateEvents;
    GOActionEnterStateEvent onExitStateEvents;
    GOActionProcessStateEvent onProcessStateEvents;

    bool ActionInProcess() const { return inProcess; }
    bool ActionInRun() const { return inRun; }
    bool ActionInPreview() const { return inPreview; }
    float elapsedTime = 0.0f;

    virtual void PerformAction() = 0;
    virtual void OnEnterState();
    virtual void OnExitState();
    virtual void OnUpdateState();

protected:
    void OnCreated() override;
    engine::Transform& Target() { return target ? target->transform() : transform(); }

private:
    bool inProcess = false;
    bool inRun = false;
    bool inPreview = false;
    // Started once since the state was entered.
    bool started = false;
};

class GOActionNothing : public GOAction {
public:
    void PerformAction() override {}
};

// A ballistic hop from where the target stands, `height` at its apex.
class GOActionJump : public GOAction {
public:
    glm::vec3 start{0.0f};
    glm::vec3 end{0.0f};
    glm::vec3 height{0.0f, 1.0f, 0.0f};
    JumpData3D jumpData;

    void Init();
    void Init(float t);
    void Init(const JumpData3D& jd) { jumpData = jd; }
    void SetData(float jumpTime);
    void PerformAction() override;
    void OnEnterState() override;
    void OnExitState() override;
};

class GOActionMovement : public GOAction {
public:
    glm::vec3 start{0.0f};
    glm::vec3 end{0.0f};
    bool sync = false;
    glm::vec3 velocity{0.0f};

    void PerformAction() override;
    void OnEnterState() override;
    void OnExitState() override;
};

class GOActionRotation : public GOAction {
public:
    glm::vec3 start{0.0f};
    glm::vec3 end{0.0f};
    bool sync = false;
    glm::vec3 velocity{0.0f};
    glm::vec3 currentEuler{0.0f};

    void PerformAction() override;
    void OnEnterState() override;
    void OnExitState() override;
};
