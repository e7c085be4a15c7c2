#pragma once
#include "gameplay/GOAction.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"

#include <map>
#include <string>
#include <vector>

// A named state of a scripted object: timed actions and an optional timed
// move to another state.
struct GOStateData {
    std::string name;
    std::vector<GOAction*> Actions;
    std::string transitionState;
    // Below 0: no timed transition.
    float transitionTime = -1.0f;

    void EnterState();
    void ExitState();
    void UpdateState();
};

// Runs a scene object's named states, set up as scene data.
class GOStateManager : public engine::Component {
public:
    using StateDelegate = engine::Event<std::string, std::string>;

    std::vector<GOStateData> StateDatas;
    bool isPause = false;
    // The states only move what is drawn: where no frame is shown they stay put.
    bool onlyDrawn = false;
    float elapsed = 0.0f;
    StateDelegate OnStateChanged;

    std::string CurrentState() const { return current ? current->name : std::string(); }
    void SetCurrentState(const std::string& value);
    GOStateData* CurrentStateData() const { return current; }
    GOStateData* GetCurrentStateDataByName(const std::string& name);
    // Builds the name lookup (made when created; again after the list changes).
    void BuildLookup();

protected:
    void OnCreated() override { BuildLookup(); }
    void OnFrame() override;

private:
    std::map<std::string, std::size_t> stateDatasDic;
    GOStateData* current = nullptr;
};
