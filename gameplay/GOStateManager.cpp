/*
 * Moves an object through its named states. SetCurrentState finds the state through the name
 * lookup, exits the old one, enters the new one and tells the listeners; OnFrame then checks the
 * timed transition and updates the state's actions.
 */
#include "gameplay/GOStateManager.h"

#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

namespace {
constexpr std::string_view Tag = "GOStateManager";
}

void GOStateData::EnterState() {
    for (GOAction* action : Actions)
        if (action) action->OnEnterState();
}

void GOStateData::ExitState() {
    for (GOAction* action : Actions)
        if (action) action->OnExitState();
}

void GOStateData::UpdateState() {
    for (GOAction* action : Actions)
        if (action && action->ActionInProcess()) action->OnUpdateState();
}

void GOStateManager::BuildLookup() {
    stateDatasDic.clear();
    for (std::size_t i = 0; i < StateDatas.size(); ++i) {
        // The first entry keeps a duplicated name, and building ends there, so later states are
        // not found by name.
        if (!stateDatasDic.emplace(StateDatas[i].name, i).second) {
            engine::Log::Error(Tag, "State '" + StateDatas[i].name + "' is duplicate!");
            return;
        }
    }
}

GOStateData* GOStateManager::GetCurrentStateDataByName(const std::string& name) {
    const auto found = stateDatasDic.find(name);
    if (found == stateDatasDic.end() || found->second >= StateDatas.size()) {
        engine::Log::Error(Tag, "Cannot found state '" + name + "'!");
        return nullptr;
    }
    return &StateDatas[found->second];
}

void GOStateManager::SetCurrentState(const std::string& value) {
    // Setting the running state again does not restart it.
    if (current && current->name == value) return;
    isPause = false;
    GOStateData* next = GetCurrentStateDataByName(value);
    if (next == nullptr) {
        current = nullptr;
        return;
    }
    const std::string last = current ? current->name : std::string();
    if (current) current->ExitState();
    next->EnterState();
    // Points into StateDatas, so that vector must not reallocate while a state is current.
    current = next;
    // OnFrame may have put the frames to rest; the new state needs them again.
    RestFrames(false);
    elapsed = 0.0f;
    OnStateChanged.Invoke(next->name, last);
}

void GOStateManager::OnFrame() {
    // With no state, or only drawn states and nothing drawn, frames have
    // nothing to do until a state is set or pictures are shown.
    if (current == nullptr || (onlyDrawn && !engine::Application::FramesShown())) {
        RestFrames(true);
        return;
    }
    if (current->name.empty() || isPause) return;
    if (!current->transitionState.empty() && current->transitionTime >= 0.0f) {
        // Compared before time is added, so a transitionTime of 0 moves on in the state's first
        // running frame.
        if (current->transitionTime <= elapsed) SetCurrentState(current->transitionState);
        elapsed += static_cast<float>(engine::Time::deltaTime());
    }
    // Checked again because a transition to an unknown name leaves no state.
    if (current) current->UpdateState();
}
